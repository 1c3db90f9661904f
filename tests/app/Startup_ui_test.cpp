/*
 * Runs the whole program through app::RunProgram on the test's QApplication and checks what it
 * leaves behind: the exit status, the ordered list of steps in app::StartupTrace, the icons and
 * titles, and whether the windows, menu bar and application are released at the end. Each test
 * watches start-up through an observer passed to app::SetStartupObserver. Tests that need the
 * running program use Run, which acts from timers once the "_RuntimeRun" step is reached. Other
 * tests make the observer throw at a chosen step to exercise the failure path. A presenter set in
 * SetUp gathers the class names of unhandled exceptions, and TearDown clears both hooks between
 * tests.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "about_window/Window2.h"
#include "app/MainMenuBar.h"
#include "app/SnapHarbor.h"
#include "app/Startup.h"
#include "framework/classes/LayoutTableWriter.h"
#include "framework/classes/PropertyTarget.h"
#include "framework/runtime/NilObjectException.h"
#include "framework/runtime/Thread.h"
#include "framework/runtime/ThreadAccessingUIException.h"
#include "framework/ui/Application.h"
#include "framework/ui/Runtime.h"
#include "framework/ui/UnhandledReport.h"
#include "framework/ui/Window.h"
#include "main_window/Window1.h"

namespace {

using fw::Ref;
using Steps = std::vector<std::string>;

// Runs the program as main.cpp does, on the test's QApplication. While it runs,
// `tick` is called on the main thread every 5 ms once the main window is open,
// until it returns true; a run that does not end within 10 s quits with 99.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records only the class name of each unhandled report, so a test can compare what escaped
    // against a short list such as {"NilObjectException"}, and an empty list means nothing
    // escaped.
    fw::UnhandledReport::SetPresenter(
        [this](const fw::UnhandledReport::Details& d) { reports.push_back(d.className); });
  }
  void TearDown() override {
    // Clearing both hooks matters because the observer captures Run's local timers and the
    // presenter captures this; left set, a later test's start-up would call into objects that no
    // longer exist.
    app::SetStartupObserver({});
    fw::UnhandledReport::SetPresenter({});
  }

  // Returns RunProgram's status. The timers live on this stack frame, which outlives RunProgram,
  // and they start only when the observer sees "_RuntimeRun". tick therefore never runs before the
  // runtime reaches its run step, and the 10 s limit counts from there rather than from the
  // earlier start-up steps.
  int Run(std::function<bool(app::Window1&)> tick) {
    QTimer guard;
    guard.setSingleShot(true);
    // A hung run ends with status 99, which none of the tests expect, instead of blocking the test
    // binary.
    QObject::connect(&guard, &QTimer::timeout, [] { fw::Quit(99); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      Ref<fw::Window> open = fw::GetImplicitWindow("Window1.Window1");
      auto main = std::dynamic_pointer_cast<app::Window1>(open);
      // The short-circuit keeps tick from running until the main window is found and open, and
      // stopping the poll on true means tick is never called again after it has finished.
      if (main && main->IsOpen() && tick(*main)) poll.stop();
    });
    app::SetStartupObserver([&](const std::string& step) {
      if (step == "_RuntimeRun") {
        guard.start(10000);
        poll.start(5);
      }
    });
    // argv needs writable char storage, so the name is copied into an array, and the list ends
    // with a null pointer as argc = 1 requires.
    char name[] = "snapharbor";
    char* argv[] = {name, nullptr};
    return app::RunProgram(1, argv);
  }

  static int Count(const Steps& steps, const std::string& step) {
    return static_cast<int>(std::count(steps.begin(), steps.end(), step));
  }

  // Filled by the presenter installed in SetUp, one class name per unhandled report, in the order
  // they were raised.
  std::vector<std::string> reports;
};

TEST_F(StartupTest, RoadRunsInOrderAndClosingTheMainWindowEndsItWithStatusZero) {
  std::weak_ptr<app::Window1> window;
  bool shownWithoutShow = false, appIsOurs = false, barInstalled = false, barReadable = false;
  const int status = Run([&](app::Window1& w) {
    // Kept as a weak_ptr so holding it does not keep the window alive; the expired() check
    // afterwards then proves the program itself released the window.
    window = std::dynamic_pointer_cast<app::Window1>(w.shared_from_this());
    shownWithoutShow = w.Widget()->isVisible();
    Ref<fw::Application> current = fw::Application::Current();
    appIsOurs = current && current->Class().FullName() == "snapHarbor";
    barInstalled = current && current->MenuBar() == app::MainMenuBar::ImplicitInstance() &&
                   current->MenuBar() != nullptr;
    // The bar shows in the window, in the standard colours, not on the dark grey.
    if (auto* shown = w.Widget()->findChild<QMenuBar*>())
      barReadable = shown->palette().color(QPalette::Window) != QColor(0x3C, 0x3C, 0x3C);
    // Closing the main window is the only thing that ends this run, so a status of 0 rather than
    // 99 shows that closing it ends the event loop.
    w.Close();
    return true;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(shownWithoutShow);
  EXPECT_TRUE(barReadable);
  EXPECT_TRUE(appIsOurs);
  EXPECT_TRUE(barInstalled);

  // The full trace must match exactly: the initialize step and the eight record entries come
  // before the start-up steps, and the finalize step and RuntimeExit come last, after the event
  // loop returns.
  Steps expected = {"RuntimeInit",
                    "% initialize",
                    "record snapHarbor",
                    "record Window1.Window1",
                    "record Window1.Thread1",
                    "record Window1.Timer2",
                    "record MainMenuBar.MainMenuBar",
                    "record Window2.Window2"};
  for (const char* s :
       {"_Main", "_RuntimeSetExceptionHelper", "_EarlyStartup", "_RuntimeInitExternalClasses",
        "_InitPluginEntrypoints", "_InitFileTypes", "_NewAppInstance", "snapHarbor.Constructor",
        "MainMenuBar.MainMenuBar", "Application.MenuBar", "_RuntimeRegisterAppObject",
        "_ApplicationAddMenuHandlers", "_RunFrameworkInitialization", "_RuntimeRun", "_LateStartup",
        "_MakeDefaultView", "event loop returned", "% finalize", "RuntimeExit"})
    expected.push_back(s);
  EXPECT_EQ(app::StartupTrace(), expected);

  // The end released what the module held: windows, the bar, the application.
  EXPECT_TRUE(window.expired());
  EXPECT_TRUE(fw::OpenWindows().empty());
  EXPECT_EQ(app::MainMenuBar::ImplicitInstance(), nullptr);
  EXPECT_EQ(fw::Application::Current(), nullptr);
  EXPECT_TRUE(reports.empty());
}

TEST_F(StartupTest, QuitItemEndsTheLoopWithStatusZero) {
  const int status = Run([](app::Window1&) {
    Ref<fw::MenuItem> file = app::MainMenuBar::ImplicitInstance()->Child("FileMenu");
    // Fires the menu item's native QAction as a click would. A count of exactly 1 for "event loop
    // returned" shows the loop ended once and was not restarted.
    file->Child("FileQuit")->NativeAction()->trigger();
    return true;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Count(app::StartupTrace(), "event loop returned"), 1);
}

// The desktop knows the program by its name and desktop entry, and every
// window it opens, the message box and the about window included, carries the
// icon that is installed beside that entry.
TEST_F(StartupTest, WindowsCarryTheInstalledIconAndDialogsTheProgramsName) {
  std::string boxTitle;
  std::vector<QIcon> icons;
  // Pushing the button on the empty form opens the box from inside tick, and this timer keeps
  // firing while the box waits. Because of that, icons is filled in the order main window, message
  // box, about window, and the size check below relies on that order.
  QTimer dismiss;  // the form's message box, looked at and dismissed
  QObject::connect(&dismiss, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box) return;
    boxTitle = box->windowTitle().toStdString();
    icons.push_back(box->windowIcon());
    box->accept();
  });
  dismiss.start(5);
  std::string mainTitle, aboutTitle;
  const int status = Run([&](app::Window1& w) {
    icons.push_back(w.Widget()->windowIcon());
    mainTitle = w.Widget()->windowTitle().toStdString();
    w.PushButton1()->Push();  // the empty form: a message box
    Ref<app::Window2> about = app::Window2::Instance();
    icons.push_back(about->Widget()->windowIcon());
    aboutTitle = about->Widget()->windowTitle().toStdString();
    w.Close();
    return true;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(QCoreApplication::applicationName().toStdString(), "SnapHarbor");
  EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "snapharbor");
  EXPECT_EQ(boxTitle, "SnapHarbor");
  EXPECT_EQ(mainTitle, "SnapHarbor - Freeware");
  EXPECT_EQ(aboutTitle, "About");
  ASSERT_EQ(icons.size(), 3u) << "main window, message box, about window";
  for (const QIcon& icon : icons) {
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
      const std::string sizeDir = std::to_string(side) + "x" + std::to_string(side);
      // Both sides are converted to premultiplied ARGB32 so that QImage equality compares pixels,
      // not pixel formats. Each of the 3 icons is checked at 7 sizes against the matching file
      // under the source tree.
      const QImage installed =
          QImage(QString::fromStdString(std::string(TEST_SOURCE_DIR) + "/resources/desktop/icons/" +
                                        "hicolor/" + sizeDir + "/apps/snapharbor.png"))
              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      ASSERT_FALSE(installed.isNull()) << sizeDir;
      EXPECT_EQ(
          icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
          installed)
          << sizeDir;
    }
  }
}

TEST_F(StartupTest, ClosingAnotherWindowLeavesTheProgramRunning) {
  Ref<fw::Window> other;
  int ticks = 0;
  const int status = Run([&](app::Window1&) {
    // The first tick opens and closes a second window and returns false so polling goes on. If
    // that close had ended the loop, the second tick would never run and the status would not be
    // 7.
    if (ticks++ == 0) {
      other = std::make_shared<fw::Window>();
      // Properties are applied before Constructor, then the window is closed at once; IsOpen()
      // being false afterwards confirms the close took effect.
      fw::SetProperties(
          other, fw::LayoutTableWriter().String("Title", "Other").Bool("Visible", true).Bytes());
      other->Constructor();
      other->Close();
      return false;
    }
    fw::Quit(7);  // still running on the next tick: end it with a status of our own
    return true;
  });
  EXPECT_EQ(status, 7);
  EXPECT_FALSE(other->IsOpen());
}

TEST_F(StartupTest, MainThreadRuleHoldsOnceTheApplicationIsRegistered) {
  bool raised = false, done = false;
  Ref<fw::Thread> worker;
  const int status = Run([&](app::Window1& w) {
    if (!worker) {
      Ref<fw::TextField> field = w.TextField1();
      worker = std::make_shared<fw::Thread>();
      // field is captured by value, so the worker holds its own reference to the text field.
      // raised and done are captured by reference and read by later ticks.
      worker->SetRunHandler([&raised, &done, field](fw::Thread&) {
        try {
          field->SetText("from a worker");
        } catch (const fw::ThreadAccessingUIException&) {
          raised = true;
        }
        done = true;
      });
      worker->Run();
      return false;
    }
    // Later ticks wait for the worker to finish. The empty text then shows that the refused call
    // changed nothing.
    if (!done) return false;
    EXPECT_EQ(w.TextField1()->Text(), "");
    w.Close();
    return true;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(raised);
}

TEST_F(StartupTest, ExceptionEscapingAStepIsReportedAndTheEndStillRuns) {
  // Throws before the event loop starts, so no timers are needed. The run must still end with
  // status 1, report exactly one exception, and reach "% finalize" and RuntimeExit.
  app::SetStartupObserver([](const std::string& step) {
    if (step == "_InitFileTypes") throw fw::NilObjectException("no file types");
  });
  char name[] = "snapharbor";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app::RunProgram(1, argv), 1) << "a failed start-up ended as a success";
  ASSERT_EQ(reports, (std::vector<std::string>{"NilObjectException"}));
  const Steps& steps = app::StartupTrace();
  // Takes the last 4 steps. This assumes the trace has at least 4 entries; otherwise end() - 4 is
  // out of range.
  const Steps tail(steps.end() - 4, steps.end());
  EXPECT_EQ(tail, (Steps{"_InitFileTypes", "_UnhandledException", "% finalize", "RuntimeExit"}));
  // The throw stops start-up before an application instance is made, so no application or menu bar
  // may remain.
  EXPECT_EQ(Count(steps, "_NewAppInstance"), 0);
  EXPECT_EQ(fw::Application::Current(), nullptr);
  EXPECT_EQ(app::MainMenuBar::ImplicitInstance(), nullptr);
}

// A late start-up that opens no window leaves nothing to quit the program
// by: the program ends by itself (here not by the 10 s guard's status 99),
// and with a status that says so when the start-up failed.
struct LateFailureCase {
  const char* name;
  // The observer throws a NilObjectException when it sees this step name.
  const char* step;  // the step that raises
  // The expected RunProgram result, which must differ from the guard's 99.
  int status;
  std::vector<std::string> reports;
};
void PrintTo(const LateFailureCase& c, std::ostream* os) { *os << c.name; }

class LateStartupFailure : public StartupTest,
                           public ::testing::WithParamInterface<LateFailureCase> {};

// The guard is the only other way this run can end. So a status of c.status, one "no window open"
// step and one "event loop returned" show that the program noticed it had no window and quit on
// its own.
TEST_P(LateStartupFailure, EndsTheProgramWhenNoWindowIsOpen) {
  const LateFailureCase& c = GetParam();
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { fw::Quit(99); });
  app::SetStartupObserver([&](const std::string& step) {
    if (step == "_RuntimeRun") guard.start(10000);
    if (step == c.step) throw fw::NilObjectException("no window");
  });
  char name[] = "snapharbor";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app::RunProgram(1, argv), c.status);
  EXPECT_EQ(reports, c.reports);
  const Steps& steps = app::StartupTrace();
  EXPECT_EQ(Count(steps, "no window open"), 1);
  EXPECT_EQ(Count(steps, "event loop returned"), 1);
  EXPECT_TRUE(fw::OpenWindows().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LateStartupFailure,
    ::testing::Values(
        LateFailureCase{
            "making the main window fails", "_MakeDefaultView", 1, {"NilObjectException"}},
        LateFailureCase{"the late start-up fails", "_LateStartup", 1, {"NilObjectException"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
