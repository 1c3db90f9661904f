#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "about_window/Window2.h"
#include "framework/runtime/MainThreadRule.h"
#include "framework/ui/Window.h"
#include "main_window/Window1.h"
#include "tests/support/KeyboardFocus.h"

namespace {

using fw::Ref;

// A window in one of its states, the control the user clicks into first, and
// the controls that Tab then reaches, one after the other, in order.
struct TabCase {
  const char* what;
  std::function<Ref<fw::Window>()> open;
  const char* start;
  std::vector<std::string> tabs;
};

void PrintTo(const TabCase& c, std::ostream* os) { *os << c.what; }

class TabOrderFocus : public ::testing::TestWithParam<TabCase> {
 protected:
  void TearDown() override {
    fw::SetMainThreadRuleActive(false);
    fw::ReleaseImplicitWindowList();
    fw::ReleaseWindowLists();
  }
};

// Each control that Tab reaches shows that it has the focus: it looks
// different with the focus than once Tab has moved on.
TEST_P(TabOrderFocus, EveryControlTabReachesShowsTheFocus) {
  Ref<fw::Window> window = GetParam().open();
  QWidget* top = window->Widget();
  auto* start = top->findChild<QWidget*>(GetParam().start);
  ASSERT_TRUE(start);
  ASSERT_TRUE(testsupport::FocusByMouse(top, start));

  std::vector<std::string> reached;
  QWidget* focused = start;
  QImage focusedLook;
  for (size_t i = 0; i < GetParam().tabs.size(); ++i) {
    QWidget* previous = focused;
    focused = testsupport::PressTab();
    ASSERT_TRUE(focused);
    reached.push_back(focused->objectName().toStdString());
    if (i > 0) {
      EXPECT_GE(testsupport::PixelsDiffering(focusedLook, testsupport::Look(previous)), 20)
          << reached[i - 1] << ": its focus does not show";
    }
    focusedLook = testsupport::Look(focused);
  }
  EXPECT_EQ(reached, GetParam().tabs);
}

Ref<fw::Window> MainWindowTyped() {
  Ref<app::Window1> w = app::Window1::Instance();
  w->TextField1()->SetText("http://myblog.tumblr.example");
  return w;
}

// As the "Go" handler leaves the form while a run goes on.
Ref<fw::Window> MainWindowRunning() {
  Ref<app::Window1> w = app::Window1::Instance();
  w->PushButton1()->SetEnabled(false);
  w->PushButton2()->SetEnabled(true);
  for (const Ref<fw::TextField>& f :
       {w->TextField1(), w->TextField2(), w->TextField3(), w->TextField5()}) {
    f->SetReadOnly(true);
    f->SetEnabled(false);
  }
  w->ProgressWheel1()->SetVisible(true);
  w->ProgressWheel1()->SetEnabled(true);
  return w;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TabOrderFocus,
    ::testing::Values(TabCase{"main window, the address typed",
                              MainWindowTyped,
                              "TextField1",
                              {"PushButton1", "TextField2", "TextField3", "TextField5",
                               "PushButton3", "TextField1", "PushButton1"}},
                      TabCase{"main window during a run",
                              MainWindowRunning,
                              "PushButton3",
                              {"PushButton2", "PushButton3", "PushButton2"}},
                      TabCase{"about window",
                              [] { return Ref<fw::Window>(app::Window2::Instance()); },
                              "PushButton1",
                              {"PushButton2", "PushButton1", "PushButton2"}}));

}  // namespace
