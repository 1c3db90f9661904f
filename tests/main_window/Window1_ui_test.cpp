/*
 * Tests of the generated main window, run against its class record and live Qt widgets: which
 * controls it registers and in what order, where they sit, the states its tables give before Open,
 * how its accessors resolve names, and what its record lists as operations, properties and event
 * hooks. Most tests get the window from Window1::Instance(), which opens it and registers it as
 * the implicit window; others build an unconstructed object through the runtime and call Layout
 * and CreateControls by hand. The member classes Thread1 and Timer2 are checked for their own
 * records, their link back to the window, and that this link does not keep a closed window alive.
 * Thread rules are checked by running calls on a worker with the main-thread rule switched on.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/classes/ClassRegistry.h"
#include "framework/classes/Introspection.h"
#include "framework/runtime/MainThreadRule.h"
#include "framework/runtime/ThreadAccessingUIException.h"
#include "main_window/Window1.h"
#include "tests/support/Waiting.h"
#include "tests/support/WorkerAttempts.h"

namespace {

using app::Window1;
using fw::Ref;

class Window1Test : public ::testing::Test {
 protected:
  // Instance returns an already open window, so without releasing the window lists the next test
  // would get this test's window with its replaced controls. The main-thread rule switched on by
  // the worker test would also stay on for later tests.
  void TearDown() override {
    fw::SetMainThreadRuleActive(false);
    fw::ReleaseImplicitWindowList();
    fw::ReleaseWindowLists();
  }
  // A window made from its record (initialiser run) but not constructed.
  static Ref<Window1> Unconstructed() {
    return std::dynamic_pointer_cast<Window1>(fw::RuntimeNewObject(Window1::Lookup()));
  }
};

// Index i of ControlAt must match the table's row i, and ControlByName must give the same object.
// Thread1 and Timer2 have classes qualified by the window's name, while the other controls use
// framework classes.
TEST_F(Window1Test, ControlsAreRegisteredInCreationOrderWithTheirClasses) {
  Ref<Window1> w = Window1::Instance();
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"TextField1", "TextField"},
      {"PushButton1", "PushButton"},
      {"Label1", "Label"},
      {"PushButton2", "PushButton"},
      {"Label2", "Label"},
      {"Label3", "Label"},
      {"TextField2", "TextField"},
      {"TextField3", "TextField"},
      {"Label6", "Label"},
      {"TextField5", "TextField"},
      {"Label7", "Label"},
      {"PushButton3", "PushButton"},
      {"Thread1", "Window1.Thread1"},
      {"ProgressWheel1", "ProgressWheel"},
      {"Timer2", "Window1.Timer2"},
      {"Label8", "Label"}};
  ASSERT_EQ(w->ControlCount(), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    Ref<fw::Object> c = w->ControlAt(static_cast<int32_t>(i));
    EXPECT_EQ(c, w->ControlByName(expected[i].first)) << expected[i].first;
    EXPECT_EQ(c->Class().FullName(), expected[i].second) << expected[i].first;
    // Only rect controls are checked for a Name here; Thread1 and Timer2 are matched through
    // ControlByName alone.
    if (auto* rc = dynamic_cast<fw::RectControl*>(c.get())) {
      EXPECT_EQ(rc->Name(), expected[i].first);
    }
  }
}

// Instance must leave the window open with a fixed 564 x 142 content area, a dark grey background
// and two label text colours.
TEST_F(Window1Test, WindowOpensWithItsTableOnTheDarkGrey) {
  Ref<Window1> w = Window1::Instance();
  EXPECT_TRUE(w->IsOpen());
  EXPECT_EQ(w->Title(), "SnapHarbor - Freeware");
  EXPECT_EQ(w->ContentWidget()->size(), QSize(564, 142));
  EXPECT_FALSE(w->Resizeable());
  EXPECT_EQ(w->ContentWidget()->palette().color(QPalette::Window), QColor(0x3C, 0x3C, 0x3C));
  EXPECT_EQ(w->Label2()->LabelWidget()->palette().color(QPalette::WindowText),
            QColor(0xFF, 0x52, 0x00));
  EXPECT_EQ(w->Label7()->LabelWidget()->palette().color(QPalette::WindowText),
            QColor(0x80, 0x80, 0x80));
}

struct GeometryCase {
  const char* name;
  QRect rect;
};
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

// Deriving from Window1Test lets its TearDown release the window after each geometry case.
class Window1Geometry : public Window1Test, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(Window1Geometry, ControlSitsWhereItsTablePutsIt) {
  Ref<Window1> w = Window1::Instance();
  auto* rc = dynamic_cast<fw::RectControl*>(w->ControlByName(GetParam().name).get());
  ASSERT_NE(rc, nullptr);
  // The rect is read in the content widget's coordinates, so the parent has to be that widget for
  // the comparison to mean anything.
  EXPECT_EQ(rc->Widget()->parentWidget(), w->ContentWidget());
  EXPECT_EQ(rc->Widget()->geometry(), GetParam().rect);
}

// Each rect is x, y, width, height. Only six of the sixteen controls are sampled.
const GeometryCase kGeometry[] = {
    {"TextField1", {158, 14, 384, 22}}, {"PushButton1", {494, 44, 50, 20}},
    {"Label1", {20, 105, 243, 15}},     {"TextField5", {385, 73, 62, 22}},
    {"Label7", {375, 75, 7, 20}},       {"ProgressWheel1", {462, 105, 16, 16}},
};
INSTANTIATE_TEST_SUITE_P(Some, Window1Geometry, ::testing::ValuesIn(kGeometry),
                         [](const auto& info) { return std::string(info.param.name); });

// The two calls follow the Layout and CreateControls hooks in the order the record lists them.
// Open never runs, so every value below comes from the tables alone.
TEST_F(Window1Test, ControlsStartInTheirLayoutStates) {
  // Built but not opened: what the tables alone give, before Open runs.
  Ref<Window1> w = Unconstructed();
  w->Layout();
  w->CreateControls();
  EXPECT_FALSE(w->IsOpen());
  EXPECT_EQ(w->TextField5()->Text(), "1");
  EXPECT_FALSE(w->PushButton2()->Enabled());
  // PushButton1 and PushButton2 both report Default; the test fixes what the tables give.
  EXPECT_TRUE(w->PushButton2()->Default());
  EXPECT_TRUE(w->PushButton1()->Enabled());
  EXPECT_TRUE(w->PushButton1()->Default());
  EXPECT_FALSE(w->PushButton3()->Default());
  EXPECT_FALSE(w->ProgressWheel1()->Visible());
  EXPECT_FALSE(w->ProgressWheel1()->Enabled());
  EXPECT_TRUE(w->ProgressWheel1()->TabStop());
  EXPECT_EQ(w->Label1()->Text(), "Pictures saved: ");
  EXPECT_EQ(w->TextField1()->CueText(), "http://example.tumblr.com");
  // The cue text must also reach the Qt line edit as its placeholder.
  EXPECT_EQ(w->TextField1()->Edit()->placeholderText().toStdString(), "http://example.tumblr.com");
  EXPECT_FALSE(w->TextField1()->UseFocusRing());
  EXPECT_TRUE(w->TextField2()->UseFocusRing());
  for (auto field : {w->TextField1(), w->TextField2(), w->TextField3(), w->TextField5()}) {
    EXPECT_FALSE(field->ReadOnly());
    EXPECT_EQ(field->TextUnit(), fw::FontUnits::Default);
  }
  EXPECT_EQ(w->Timer2()->Mode(), fw::Timer::kModeMultiple);
  EXPECT_EQ(w->Timer2()->Period(), 100);
  EXPECT_EQ(w->Thread1()->Priority, 5);
  EXPECT_EQ(w->Thread1()->StackSize, 0);
  EXPECT_FALSE(w->Thread1()->IsRunning());
}

// Accessors search by name on every call rather than keeping a pointer, so replacing a control
// changes what they return.
TEST_F(Window1Test, AccessorsLookUpAnewAndGiveNilForAMissingControl) {
  Ref<Window1> w = Window1::Instance();
  EXPECT_EQ(w->TextField1(), w->TextField1());
  EXPECT_EQ(w->Thread1(), w->Thread1());
  EXPECT_EQ(w->Timer2().get(), dynamic_cast<fw::Timer*>(w->ControlByName("Timer2").get()));
  // A replacement under the same name is what the next call finds.
  auto other = w->New<fw::Label>();
  // Adding under a name that is already registered replaces the entry that Label8() finds.
  w->AddControl("Label8", other);
  EXPECT_EQ(w->Label8(), other);
  // Another class under the name, or none at all: Nil, no exception.
  w->AddControl("Label6", w->New<fw::TextField>());
  EXPECT_EQ(w->Label6(), nullptr);
  // Without CreateControls nothing is registered, so each accessor gives nullptr.
  Ref<Window1> bare = Unconstructed();
  EXPECT_EQ(bare->TextField1(), nullptr);
  EXPECT_EQ(bare->Thread1(), nullptr);
  EXPECT_EQ(bare->Timer2(), nullptr);
}

// A second Instance must return the same window, keep the count at 16 and the same TextField1, and
// leave exactly one open window.
TEST_F(Window1Test, InstanceWhileOpenGivesTheOpenWindowAndBuildsNothing) {
  Ref<Window1> w = Window1::Instance();
  Ref<fw::Object> field = w->ControlByName("TextField1");
  EXPECT_EQ(Window1::Instance(), w);
  EXPECT_EQ(w->ControlCount(), 16);
  EXPECT_EQ(w->ControlByName("TextField1"), field);
  EXPECT_EQ(fw::GetImplicitWindow("Window1.Window1"), w);
  EXPECT_EQ(fw::OpenWindows().size(), 1u);
}

// Properties start at zero or empty. The finaliser, called directly through the record, empties
// the five strings but leaves Page at 7 and count at 42.
TEST_F(Window1Test, NewWindowHoldsZerosAndEmptyTextsAndItsFinaliserEmptiesOnlyTheTexts) {
  Ref<Window1> w = Unconstructed();
  EXPECT_EQ(w->Page, 0);
  EXPECT_EQ(w->count, 0);
  for (const std::string* s : {&w->url, &w->folder, &w->picturename, &w->watermark, &w->checkurl})
    EXPECT_TRUE(s->empty());
  w->Page = 7;
  w->count = 42;
  w->url = "http://a.tumblr.com";
  w->folder = w->picturename = w->watermark = w->checkurl = "x";
  Window1::Lookup().finaliser(*w);
  EXPECT_EQ(w->Page, 7);
  EXPECT_EQ(w->count, 42);
  for (const std::string* s : {&w->url, &w->folder, &w->picturename, &w->watermark, &w->checkurl})
    EXPECT_TRUE(s->empty());
}

// The framework class a control is typed as by its accessor and its handlers:
// its own class, or for a member of the window the class that member derives from.
std::string KindOf(const fw::Object& control) {
  // For example, Label1's class "Label" has no dot and is returned as it is, while
  // "Window1.Thread1" has one, so its superclass name is returned.
  const fw::ClassRecord& c = control.Class();
  return c.FullName().find('.') == std::string::npos ? c.FullName() : c.Superclass()->FullName();
}

// The expected order is the Window class's operations, then the window's own operations, which
// alone also form r.methods.
TEST_F(Window1Test, ClassRecordListsWindowsOperationsThenItsOwnWithScopes) {
  // The own operations are built from what the window has, not copied from
  // the record: the handlers of the window events Layout and CreateControls,
  // the hidden control maker, an accessor per registered control in creation
  // order, a handler per bound control event named control_event, the
  // handlers of Open and Close, and the extraction. A missing, misnamed,
  // misplaced or extra operation shows as a difference.
  const fw::ClassRecord& r = Window1::Lookup();
  const fw::ClassRecord& window = fw::LookupClass("Window");
  EXPECT_EQ(r.FullName(), "Window1.Window1");
  EXPECT_EQ(r.Superclass(), &window);
  Ref<Window1> w = Window1::Instance();

  struct Expected {
    std::string name;
    std::vector<std::string> argumentTypes;
    std::string resultType;
  };
  // The operation hooked to a window event (the hooks themselves are checked below).
  auto hooked = [&r](const std::string& event) -> Expected {
    for (const fw::EventHook& h : r.eventHooks)
      if (h.event == event) return {h.operation, {}, ""};
    ADD_FAILURE() << "no hook for " << event;
    return {};
  };
  std::vector<Expected> own = {hooked("Layout"), hooked("CreateControls")};
  own.push_back({"_CreateControls0", {}, ""});
  // One accessor per control in creation order: no arguments, with KindOf as its result, so
  // sixteen entries.
  for (int32_t i = 0; i < w->ControlCount(); ++i) {
    const Ref<fw::Object> c = w->ControlAt(i);
    ASSERT_NE(c, nullptr);
    own.push_back({w->ControlNameAt(i), {}, KindOf(*c)});
  }
  // The control events the form binds (each control with its event).
  const std::vector<std::pair<std::string, std::string>> bound = {
      {"TextField1", "TextChange"}, {"PushButton1", "Action"}, {"PushButton2", "Action"},
      {"PushButton3", "Action"},    {"Thread1", "Run"},        {"Timer2", "Action"}};
  for (const auto& [control, event] : bound) {
    const Ref<fw::Object> c = w->ControlByName(control);
    ASSERT_NE(c, nullptr) << control;
    // For example PushButton1 gives "PushButton1_Action", taking one argument of its control's
    // kind.
    own.push_back({control + "_" + event, {KindOf(*c)}, ""});
  }
  own.push_back(hooked("Open"));
  own.push_back(hooked("Close"));
  own.push_back({"ExtractPicURLs", {"String"}, "String()"});

  std::vector<std::string> ownNames;
  for (const Expected& e : own) ownNames.push_back(e.name);
  std::vector<std::string> ops = window.operations;
  ops.insert(ops.end(), ownNames.begin(), ownNames.end());
  EXPECT_EQ(r.operations, ops);
  std::vector<std::string> methods;
  for (const fw::MethodEntry& m : r.methods) methods.push_back(m.name);
  EXPECT_EQ(methods, ownNames);
  for (const Expected& e : own) {
    const fw::MethodEntry* m = fw::FindMethodEntry(r, e.name);
    ASSERT_NE(m, nullptr) << e.name;
    EXPECT_EQ(m->argumentTypes, e.argumentTypes) << e.name;
    EXPECT_EQ(m->resultType, e.resultType) << e.name;
    EXPECT_EQ(fw::MemberScope(r, e.name), "Public") << e.name;
    // Every own method has Public scope, yet _CreateControls0 alone must be inaccessible.
    EXPECT_EQ(fw::MemberAccessible(r, e.name), e.name != "_CreateControls0") << e.name;
  }

  std::vector<std::pair<std::string, std::string>> props;
  for (const fw::PropertyEntry& p : r.properties) {
    props.emplace_back(p.name, p.type);
    EXPECT_TRUE(fw::MemberAccessible(r, p.name)) << p.name;
  }
  // Property order and types follow the fields checked in the zero-value test: two Int32 fields,
  // then five String fields.
  EXPECT_EQ(props, (std::vector<std::pair<std::string, std::string>>{{"Page", "Int32"},
                                                                     {"count", "Int32"},
                                                                     {"url", "String"},
                                                                     {"folder", "String"},
                                                                     {"picturename", "String"},
                                                                     {"watermark", "String"},
                                                                     {"checkurl", "String"}}));
  std::vector<std::pair<std::string, std::string>> hooks;
  for (const fw::EventHook& h : r.eventHooks) hooks.emplace_back(h.event, h.operation);
  EXPECT_EQ(hooks,
            (std::vector<std::pair<std::string, std::string>>{{"Layout", "Layout"},
                                                              {"CreateControls", "CreateControls"},
                                                              {"Open", "Event_Open"},
                                                              {"Close", "Event_Close"}}));
  EXPECT_EQ(fw::ClassScope(r), "Public");
  EXPECT_EQ(fw::FindClass("Window1.Window1"), &r);
}

struct MemberCase {
  const char* fullName;
  const fw::ClassRecord& (*lookup)();
  const char* superclass;
  std::vector<std::string> interfaces;
};
void PrintTo(const MemberCase& c, std::ostream* os) { *os << c.fullName; }

class MemberRecords : public ::testing::TestWithParam<MemberCase> {};

// Each member class must list its superclass's operations, then the four _PaneChild operations,
// then Constructor. The first interface holds only those four operations.
TEST_P(MemberRecords, SuperclassOperationsThenThePaneChildOnesAndTheConstructor) {
  const fw::ClassRecord& r = GetParam().lookup();
  const fw::ClassRecord& super = fw::LookupClass(GetParam().superclass);
  EXPECT_EQ(r.FullName(), GetParam().fullName);
  EXPECT_EQ(r.Superclass(), &super);
  std::vector<std::string> ops = super.operations;
  for (const char* op : {"_SetWindow", "Window", "_Index", "_SetIndex", "Constructor"})
    ops.push_back(op);
  EXPECT_EQ(r.operations, ops);
  std::vector<std::string> interfaces;
  for (const fw::InterfaceTable& t : r.interfaces) interfaces.push_back(t.name);
  EXPECT_EQ(interfaces, GetParam().interfaces);
  EXPECT_EQ(r.interfaces[0].operations,
            (std::vector<std::string>{"_SetWindow", "Window", "_Index", "_SetIndex"}));
  EXPECT_TRUE(fw::MemberAccessible(r, "Window"));
  EXPECT_TRUE(fw::MemberAccessible(r, "Constructor"));
  EXPECT_FALSE(fw::MemberAccessible(r, "_SetWindow"));
  EXPECT_TRUE(fw::MemberAccessible(r, "Index"));
  EXPECT_FALSE(fw::MemberAccessible(r, "ownerWindow"));
}

INSTANTIATE_TEST_SUITE_P(
    Both, MemberRecords,
    ::testing::Values(
        MemberCase{"Window1.Thread1", &Window1::Thread1::Lookup, "Thread", {"_PaneChild"}},
        MemberCase{
            "Window1.Timer2", &Window1::Timer2::Lookup, "Timer", {"_PaneChild", "actionSource"}}),
    [](const auto& info) { return std::string(info.param.superclass); });

// Only a weak_ptr is kept, so after Close nothing in the test holds the window. If the window
// holds its members and each member held the window, the cycle would keep it alive and weak would
// not expire.
TEST_F(Window1Test, MembersLinkToTheWindowAndClosingFreesTheWindow) {
  std::weak_ptr<Window1> weak = Window1::Instance();
  auto* thread = dynamic_cast<fw::PaneChild*>(weak.lock()->ControlByName("Thread1").get());
  auto* timer = dynamic_cast<fw::PaneChild*>(weak.lock()->ControlByName("Timer2").get());
  ASSERT_TRUE(thread && timer);
  EXPECT_EQ(thread->Window(), weak.lock());
  EXPECT_EQ(timer->Window(), weak.lock());
  weak.lock()->Close();
  EXPECT_EQ(fw::GetImplicitWindow("Window1.Window1"), nullptr);
  EXPECT_TRUE(weak.expired()) << "window -> member -> window kept the closed window alive";
}

TEST_F(Window1Test, MemberFinaliserDropsItsOwnerLink) {
  Ref<Window1> w = Window1::Instance();
  for (const fw::ClassRecord* rec : {&Window1::Thread1::Lookup(), &Window1::Timer2::Lookup()}) {
    // A fresh member is linked by hand and then finalised, so the finaliser alone must clear the
    // link.
    Ref<fw::Object> member = fw::RuntimeNewObject(*rec);
    auto* pc = dynamic_cast<fw::PaneChild*>(member.get());
    pc->SetWindow(w);
    rec->finaliser(*member);
    EXPECT_EQ(pc->Window(), nullptr) << rec->FullName();
  }
}

TEST_F(Window1Test, MakingOrTouchingTheWindowOnAWorkerRaises) {
  Ref<Window1> w = Window1::Instance();
  // With the list released, Instance on the worker cannot just return the open window and must try
  // to build one, which the rule forbids.
  fw::ReleaseImplicitWindowList();  // so the worker's Instance has to make one
  fw::SetMainThreadRuleActive(true);
  const std::vector<std::string> raised = testsupport::RaisedOnWorker({
      {"Instance", [] { Window1::Instance(); }},
      {"SetText", [&] { w->TextField1()->SetText("x"); }},
      {"Accessor", [&] { w->TextField1(); }},  // the lookup itself has no check
  });
  EXPECT_EQ(raised, (std::vector<std::string>{"Instance", "SetText"}));
  // The Instance call that raised must leave no implicit window registered.
  EXPECT_EQ(fw::GetImplicitWindow("Window1.Window1"), nullptr);
}

}  // namespace
