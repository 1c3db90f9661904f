#include "framework/ui/Runtime.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "framework/classes/ClassRegistry.h"
#include "framework/files/FolderItem.h"
#include "framework/runtime/ExceptionHelper.h"
#include "framework/runtime/MainThread.h"
#include "framework/runtime/MainThreadRule.h"
#include "framework/runtime/RuntimeException.h"
#include "framework/runtime/RuntimeLock.h"
#include "framework/runtime/Thread.h"
#include "framework/runtime/UnhandledException.h"
#include "framework/ui/Application.h"
#include "framework/ui/EventLoopLock.h"
#include "framework/ui/RunOnMainThread.h"
#include "framework/ui/UnhandledReport.h"

namespace fw {

namespace {
std::unique_ptr<QApplication> gOwnedApp;  // made by RuntimeInit; main thread only
// Written by Quit from any thread.
std::atomic<int32_t> gExitStatus{0};
std::atomic<bool> gQuitPending{false};    // Quit came and the loop has not returned for it yet
std::atomic<bool> gStartupFailed{false};  // UnhandledException reported something

// The limits of the end of the program, after its windows have gone.
//
// How long it waits for the kept jobs (the conversions and writes of pictures
// downloaded whole): a 64-megapixel picture takes about 2 s on a slow
// machine, so 30 s leaves room for a slow disk, while a disk that hangs does
// not keep a process without a window alive for good.
constexpr int kKeptJobsLimitMs = 30000;
// How long it then waits for the threads let go (a name lookup that does not
// answer, a queue's helper coming to its end, a killed worker leaving its
// section), none of which writes a file: well inside what a user notices,
// since nothing on the screen is left to wait for.
constexpr int kLetGoGraceMs = 100;

// Takes every window off the screen at once, before anything that may wait:
// the end of the program shows as soon as the user asks for it. The windows
// themselves are released by the program's own release steps.
void HideWindows() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) w->hide();
  }
}

// Finishes the kept jobs, then lets the other threads go. When a thread is
// still there after that and the process is the runtime's own, ends the
// process here with the exit status: its static state must not be torn down
// under that thread. If the kept jobs did not finish within their limit, the
// named temporary files of the writes still under way are removed first, so
// nothing half written is left (an unnamed one goes with the process).
void FinishThreads() {
  const bool keptDone = Thread::WaitForKeptJobs(kKeptJobsLimitMs);
  if (!keptDone) std::fputs("pictures still being saved were given up on at the end\n", stderr);
  if (Thread::WaitForAllThreadsToEnd(kLetGoGraceMs) || !gOwnedApp) return;
  if (!keptDone) FolderItem::RemoveUnfinishedTempFiles();
  std::fflush(nullptr);
  std::_Exit(gExitStatus);
}

// exit() called while the runtime's own application object lives: the
// platform layer does it from inside an event when the display's connection
// is lost. The object is then in the middle of delivering that event and must
// not be destroyed by the exit handlers, nor the statics torn down under
// workers; the process ends here, with the status exit() was given.
void EndOnExitInsideTheLoop(int status, void* /*unused*/) {
  if (!gOwnedApp) return;  // ended through RuntimeExit, or never made
  std::fflush(nullptr);
  std::_Exit(status);
}

QCoreApplication& MainApp(const char* what) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) throw RuntimeException(std::string(what) + " before RuntimeInit");
  if (!IsMainThread()) throw RuntimeException(std::string(what) + " off the main thread");
  return *app;
}
}  // namespace

void RuntimeInit(int& argc, char** argv) {
  if (!QCoreApplication::instance()) {
    // Runs before the static destructors, gOwnedApp's among them.
    static const bool registered = on_exit(EndOnExitInsideTheLoop, nullptr) == 0;
    (void)registered;
    gOwnedApp = std::make_unique<QApplication>(argc, argv);
  }
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) throw RuntimeException("the runtime needs a QApplication");
  MainApp("RuntimeInit");
  app->setQuitOnLastWindowClosed(false);  // windows quit through their own Close handlers
  RuntimeLock::Instance().Acquire();
  EventLoopLock::Install();
  // Objects whose last reference goes off the lock are released here, as events.
  SetMainThreadPoster([](std::function<void()> f) {
    QCoreApplication* app = QCoreApplication::instance();
    return PostToEventQueue(app, std::move(f));
  });
  UnhandledReport::Install();
  gExitStatus = 0;
  gQuitPending = false;
  gStartupFailed = false;
}

void RuntimeInitExternalClasses() {
  // Records are built on first use anyway; building them here puts them all in
  // place before the program's own records name them as superclasses.
  for (const char* name :
       {"Object", "Window", "RectControl", "TextField", "PushButton", "Label", "Canvas",
        "ProgressWheel", "Thread", "Timer", "Application", "MenuItem", "MenuBar", "QuitMenuItem"})
    LookupClass(name);
}

void RuntimeRegisterAppObject(const Ref<Application>& app) {
  CheckNil(app, "RuntimeRegisterAppObject");
  Application::SetCurrent(app);
  SetMainThreadRuleActive(true);
}

void RunFrameworkInitialization(std::function<void()> lateStartup) {
  QCoreApplication& app = MainApp("RunFrameworkInitialization");
  if (!lateStartup) return;
  PostToEventQueue(&app, [f = std::move(lateStartup)] { DeliverEvent(f, "late start-up"); });
}

void RuntimeRun() {
  MainApp("RuntimeRun");
  if (!gQuitPending) QCoreApplication::exec();
  gQuitPending = false;
  EventLoopLock::Regain();
  HideWindows();
  // Nothing gives workers a turn any more; end them now, so that the
  // program's release steps never meet a worker halfway through its work.
  Thread::KillAll();
}

void Quit(int32_t code) {
  gExitStatus = code;
  gQuitPending = true;
  // From a worker this ends the loop from inside it, unless the loop has
  // returned for this Quit already.
  RunOnMainThread([] {
    if (gQuitPending) QCoreApplication::exit(gExitStatus);
  });
}

bool QuitMenuAction(MenuItem& /*item*/) {
  Quit(0);
  return true;
}

int32_t RuntimeExit() {
  EventLoopLock::Regain();
  HideWindows();
  Thread::KillAll();
  Application::SetCurrent(nullptr);
  // Widgets whose deletion was deferred (closed windows) go while Qt still runs.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  FinishThreads();
  SetMainThreadRuleActive(false);
  int32_t status = gExitStatus.exchange(0);
  if (gStartupFailed.exchange(false) && status == 0) status = 1;
  gQuitPending = false;
  if (gOwnedApp) {
    EventLoopLock::Uninstall();
    SetMainThreadPoster({});
    gOwnedApp.reset();
  }
  return status;
}

void UnhandledException(std::exception_ptr e, std::string_view where) {
  if (!e) return;
  gStartupFailed = true;
  ReportUnhandled(e, where);
}

}  // namespace fw
