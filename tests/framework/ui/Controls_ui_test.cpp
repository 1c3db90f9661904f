/*
 * Tests framework controls placed on a shown 300x200 window. The tests cover layout tables
 * reaching the Qt widgets, text units, event binding through delegates, exception reporting, a
 * window freed during its own click, canvas painting, the progress wheel, the main-thread rule,
 * message box and web address handlers, and focus drawing on push buttons. Controls are made by
 * Make in a fixed order: New, Constructor, AddControl, then the table. TearDown closes the window
 * and resets the process-wide hooks (main-thread rule, unhandled reporter, MsgBox and ShowURL
 * handlers), so a setting made by one test does not carry into the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/classes/ClassRegistry.h"
#include "framework/classes/EventBinding.h"
#include "framework/classes/LayoutTableWriter.h"
#include "framework/picture/Picture.h"
#include "framework/runtime/MainThreadRule.h"
#include "framework/runtime/Thread.h"
#include "framework/runtime/ThreadAccessingUIException.h"
#include "framework/runtime/UnhandledException.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/Label.h"
#include "framework/ui/MsgBox.h"
#include "framework/ui/ProgressWheel.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/ShowURL.h"
#include "framework/ui/TextField.h"
#include "framework/ui/Window.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/Waiting.h"
#include "tests/support/WorkerAttempts.h"

namespace {

// A shown window to put controls on, and a receiver for their events.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_shared<fw::Window>();
    // The back colour 0x3C3C3C is the colour the canvas test expects wherever no picture covers
    // the window.
    fw::SetProperties(window, fw::LayoutTableWriter()
                                  .Int32("Width", 300)
                                  .Int32("Height", 200)
                                  .Bool("HasBackColor", true)
                                  .Color("BackColor", 0x3C3C3C)
                                  .Bytes());
    window->Show();
  }
  void TearDown() override {
    window->Close();
    // These hooks are process-wide, so each is reset even if a test never set it.
    fw::SetMainThreadRuleActive(false);
    fw::SetUnhandledReporter(nullptr);
    fw::SetMsgBoxHandler(nullptr);
    fw::SetShowURLHandler(nullptr);
  }

 public:
  // A control of kind T in the window, with table applied.
  template <class T>
  fw::Ref<T> Make(const std::string& name, const std::string& table = "") {
    // The order is New, Constructor, AddControl, then the table. New ties the control to this
    // window, and Constructor needs that window.
    auto c = window->New<T>();
    c->Constructor();
    window->AddControl(name, c);
    fw::SetProperties(c, table);
    return c;
  }

 protected:
  // Sends only a press, with no release, which is enough to reach MouseDown. sendEvent delivers
  // the event at once, so handlers have run when it returns.
  static void Click(QWidget* w, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }

  fw::Ref<fw::Window> window;
};

// --- layout tables on each kind of control ---

struct TableCase {
  const char* what;
  // Returns the control as a RectControl so one check signature works for every kind.
  std::function<fw::Ref<fw::RectControl>(ControlsTest&)>
      make;  // makes the control and applies a table
  std::function<void(fw::RectControl&)> check;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.what; }

class ControlTables : public ControlsTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(ControlTables, TableValuesReachTheWidget) {
  fw::Ref<fw::RectControl> c = GetParam().make(*this);
  // Stops the case before check dereferences a null control.
  ASSERT_TRUE(c);
  GetParam().check(*c);
}

// Fields shared by every case. Index INT32_MIN checks that the extreme value passes through
// unchanged, and visible and enabled let a case hide or disable the control.
fw::LayoutTableWriter Common(const std::string& name, bool visible = true, bool enabled = true) {
  fw::LayoutTableWriter w;
  w.String("Name", name)
      .Int32("Index", INT32_MIN)
      .Int32("Left", 20)
      .Int32("Top", 30)
      .Int32("Width", 120)
      .Int32("Height", 22)
      .Bool("LockLeft", true)
      .Bool("LockRight", false)
      .Int32("TabIndex", 4)
      .Bool("Visible", visible)
      .Bool("Enabled", enabled)
      .String("HelpTag", "help text");
  return w;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ControlTables,
    ::testing::Values(TableCase{"RectControl values on a text field",
                                [](ControlsTest& t) {
                                  return t.Make<fw::TextField>("F", Common("F", true, false));
                                },
                                [](fw::RectControl& c) {
                                  // Left, Top, Width and Height of 20, 30, 120 and 22 become the
                                  // widget geometry.
                                  EXPECT_EQ(c.Widget()->geometry(), QRect(20, 30, 120, 22));
                                  EXPECT_FALSE(c.Widget()->isEnabled());
                                  EXPECT_TRUE(c.Widget()->isVisible());
                                  EXPECT_EQ(c.Widget()->toolTip().toStdString(), "help text");
                                  EXPECT_EQ(c.TabIndex(), 4);
                                  EXPECT_EQ(c.Index(), INT32_MIN);
                                  EXPECT_EQ(c.Name(), "F");
                                }},
                      TableCase{"invisible control stays hidden in a shown window",
                                [](ControlsTest& t) {
                                  return t.Make<fw::ProgressWheel>("W", Common("W", false, false));
                                },
                                [](fw::RectControl& c) {
                                  EXPECT_FALSE(c.Widget()->isVisible());
                                  EXPECT_FALSE(c.Visible());
                                  EXPECT_FALSE(c.Enabled());
                                }},
                      TableCase{"text field texts and states",
                                [](ControlsTest& t) {
                                  // Alignment 3 is expected to give right alignment and LimitText
                                  // 5 a maximum length of 5.
                                  return t.Make<fw::TextField>("F",
                                                               Common("F")
                                                                   .Bool("Border", false)
                                                                   .Bool("Password", true)
                                                                   .Color("TextColor", 0x102030)
                                                                   .Color("BackColor", 0xFFFFFF)
                                                                   .String("CueText", "myblogpics")
                                                                   .String("Text", "1")
                                                                   .Bool("ReadOnly", true)
                                                                   .Int32("LimitText", 5)
                                                                   .Int32("Alignment", 3)
                                                                   .String("Mask", "")
                                                                   .Bool("UseFocusRing", false));
                                },
                                [](fw::RectControl& c) {
                                  auto& f = dynamic_cast<fw::TextField&>(c);
                                  QLineEdit* e = f.Edit();
                                  EXPECT_EQ(f.Text(), "1");
                                  EXPECT_EQ(e->text().toStdString(), "1");
                                  EXPECT_EQ(e->placeholderText().toStdString(), "myblogpics");
                                  EXPECT_TRUE(e->isReadOnly());
                                  EXPECT_FALSE(e->hasFrame());
                                  EXPECT_EQ(e->echoMode(), QLineEdit::Password);
                                  EXPECT_EQ(e->maxLength(), 5);
                                  EXPECT_TRUE(e->alignment() & Qt::AlignRight);
                                  // TextColor 0x102030 splits into the bytes 0x10, 0x20 and 0x30,
                                  // as red, green and blue.
                                  EXPECT_EQ(e->palette().color(QPalette::Active, QPalette::Text),
                                            QColor(0x10, 0x20, 0x30));
                                  EXPECT_EQ(e->palette().color(QPalette::Active, QPalette::Base),
                                            QColor(Qt::white));
                                  EXPECT_FALSE(f.UseFocusRing());
                                }},
                      TableCase{"button caption, default and cancel",
                                [](ControlsTest& t) {
                                  // The caption keeps its ampersand in the Qt button text.
                                  return t.Make<fw::PushButton>("B", Common("B")
                                                                         .String("Caption", "&Go")
                                                                         .Bool("Default", true)
                                                                         .Bool("Cancel", false)
                                                                         .Int32("ButtonStyle", 3)
                                                                         .Bool("Bold", true));
                                },
                                [](fw::RectControl& c) {
                                  auto& b = dynamic_cast<fw::PushButton&>(c);
                                  EXPECT_EQ(b.Button()->text().toStdString(), "&Go");
                                  EXPECT_TRUE(b.Button()->isDefault());
                                  EXPECT_TRUE(b.Default());
                                  EXPECT_FALSE(b.Cancel());
                                  EXPECT_TRUE(b.Button()->font().bold());
                                  EXPECT_EQ(b.ButtonStyle(), 3);
                                }},
                      TableCase{
                          "label text, colour, alignment, wrapping",
                          [](ControlsTest& t) {
                            // TextAlign 1 is expected to centre the text horizontally.
                            return t.Make<fw::Label>("L", Common("L")
                                                              .String("Text", "Pictures saved: ")
                                                              .Int32("TextAlign", 1)
                                                              .Color("TextColor", 0xFF5200)
                                                              .Bool("Multiline", true)
                                                              .Bool("Selectable", true)
                                                              .Bool("Italic", true));
                          },
                          [](fw::RectControl& c) {
                            auto& l = dynamic_cast<fw::Label&>(c);
                            QLabel* q = l.LabelWidget();
                            EXPECT_EQ(q->text().toStdString(), "Pictures saved: ");
                            // Plain text format, so the label text is never read as rich text.
                            EXPECT_EQ(q->textFormat(), Qt::PlainText);
                            EXPECT_TRUE(q->alignment() & Qt::AlignHCenter);
                            EXPECT_TRUE(q->wordWrap());
                            EXPECT_EQ(q->palette().color(QPalette::Active, QPalette::WindowText),
                                      QColor(0xFF, 0x52, 0x00));
                            EXPECT_TRUE(q->textInteractionFlags() & Qt::TextSelectableByMouse);
                            EXPECT_TRUE(q->font().italic());
                            // The label takes no Tab focus even though the table gives it TabIndex
                            // 4.
                            EXPECT_FALSE(q->focusPolicy() & Qt::TabFocus);
                          }},
                      TableCase{"canvas focus and erasing",
                                [](ControlsTest& t) {
                                  // AcceptFocus false is expected to give NoFocus, and
                                  // EraseBackground false to turn off background filling.
                                  return t.Make<fw::Canvas>("C", Common("C")
                                                                     .Bool("AcceptFocus", false)
                                                                     .Bool("EraseBackground", false)
                                                                     .Bool("DoubleBuffer", false));
                                },
                                [](fw::RectControl& c) {
                                  EXPECT_EQ(c.Widget()->focusPolicy(), Qt::NoFocus);
                                  EXPECT_FALSE(c.Widget()->autoFillBackground());
                                }}));

TEST_F(ControlsTest, ValuesSetBeforeConstructorTakeEffectThenAndTheWidgetShowsOnlyInItsWindow) {
  // Properties set before Constructor are held. Constructor then places the widget in the window's
  // content widget and applies them.
  auto f = window->New<fw::TextField>();
  fw::SetProperties(f, Common("F").String("Text", "early").Bytes());
  // Before Constructor the widget has no parent, and it must not show as a top-level window.
  EXPECT_FALSE(f->Widget()->isVisible());  // not a window of its own
  f->Constructor();
  EXPECT_EQ(f->Widget()->parentWidget(), window->ContentWidget());
  EXPECT_TRUE(f->Widget()->isVisible());
  EXPECT_EQ(f->Widget()->geometry(), QRect(20, 30, 120, 22));
  EXPECT_EQ(f->Text(), "early");
}

TEST_F(ControlsTest, ConstructorWithoutAWindowRaises) {
  // A control made without a window has none to attach to, so Constructor throws
  // NilObjectException.
  auto f = std::make_shared<fw::TextField>();
  EXPECT_THROW(f->Constructor(), fw::NilObjectException);
}

TEST_F(ControlsTest, TextUnitAndSizeGiveTheFont) {
  auto l = Make<fw::Label>("L");
  const QFont standard = QGuiApplication::font();
  // Unit 0 keeps the toolkit's default size. Unit 1 sets pixels, unit 2 sets points, and unit 3
  // multiplies by 72, so 12 becomes 864 points.
  l->SetTextUnit(uint8_t{0});
  EXPECT_EQ(l->LabelWidget()->font().pointSizeF(),
            standard.pointSizeF());  // toolkit's default size
  l->SetTextSize(12);
  l->SetTextUnit(uint8_t{1});
  EXPECT_EQ(l->LabelWidget()->font().pixelSize(), 12);
  l->SetTextUnit(uint8_t{2});
  EXPECT_EQ(l->LabelWidget()->font().pointSizeF(), 12.0);
  l->SetTextUnit(uint8_t{3});
  EXPECT_EQ(l->LabelWidget()->font().pointSizeF(), 12.0 * 72);
  // A size of 0 falls back to the default size even while unit 3 is set.
  l->SetTextSize(0);
  EXPECT_EQ(l->LabelWidget()->font().pointSizeF(), standard.pointSizeF());
  // The font name "System" maps to the application's default family.
  fw::SetProperties(l, fw::LayoutTableWriter().String("TextFont", "System").Bytes());
  EXPECT_EQ(l->LabelWidget()->font().family(), standard.family());
}

// --- events ---

struct Receiver {
  // Records each event with its sender's data. answer is the value the MouseDown handlers return.
  std::vector<std::string> seen;
  bool answer = true;
  void Action(fw::PushButton& b) { seen.push_back("Action " + b.Caption()); }
  void TextChange(fw::TextField& f) { seen.push_back("TextChange " + f.Text()); }
  bool LabelDown(fw::Label&, int32_t x, int32_t y) {
    seen.push_back("Label " + std::to_string(x) + "," + std::to_string(y));
    return answer;
  }
  bool CanvasDown(fw::Canvas&, int32_t x, int32_t y) {
    seen.push_back("Canvas " + std::to_string(x) + "," + std::to_string(y));
    return answer;
  }
  // Throws from inside a handler, to test how escaping exceptions are reported.
  void Fail(fw::PushButton&) { throw fw::NilObjectException("in the handler"); }
};

TEST_F(ControlsTest, UnboundEventsDoNothingAndUnboundMouseDownYieldsFalse) {
  auto label = Make<fw::Label>("L", Common("L").Bytes());
  auto canvas = Make<fw::Canvas>("C", Common("C").Bytes());
  auto button = Make<fw::PushButton>("B", Common("B").Bytes());
  // With no handler bound, MouseDown returns false. Push and a click must complete without error.
  EXPECT_FALSE(label->MouseDown(1, 2));
  EXPECT_FALSE(canvas->MouseDown(1, 2));
  button->Push();
  Click(label->Widget(), {3, 4});
}

TEST_F(ControlsTest, BoundHandlersRunWithTheirSenderAndResult) {
  auto r = std::make_shared<Receiver>();
  auto label = Make<fw::Label>("L", Common("L").Bytes());
  auto canvas = Make<fw::Canvas>("C", Common("C").Bytes());
  auto button = Make<fw::PushButton>("B", Common("B").String("Caption", "Go").Bytes());
  auto field = Make<fw::TextField>("F", Common("F").Bytes());
  // Each delegate binds a member function to the shared Receiver. Binding is by event name on the
  // control.
  fw::RuntimeAddEventHandler(label, "MouseDown",
                             fw::RuntimeCreateDelegate(&Receiver::LabelDown, r));
  fw::RuntimeAddEventHandler(canvas, "MouseDown",
                             fw::RuntimeCreateDelegate(&Receiver::CanvasDown, r));
  fw::RuntimeAddEventHandler(button, "Action", fw::RuntimeCreateDelegate(&Receiver::Action, r));
  fw::RuntimeAddEventHandler(field, "TextChange",
                             fw::RuntimeCreateDelegate(&Receiver::TextChange, r));

  // Each step runs its handler at once, so seen keeps the order of the steps. The caption and text
  // in the entries show that the right sender was passed.
  Click(label->Widget(), {3, 4});
  Click(canvas->Widget(), {5, 6});
  button->Button()->click();
  field->SetText("typed");
  EXPECT_EQ(r->seen,
            (std::vector<std::string>{"Label 3,4", "Canvas 5,6", "Action Go", "TextChange typed"}));
  // MouseDown returns what the bound handler returns: true here, and false once answer is cleared.
  EXPECT_TRUE(label->MouseDown(0, 0));
  r->answer = false;
  EXPECT_FALSE(canvas->MouseDown(0, 0));

  // Binding nullptr removes the handler, so a later Push records nothing.
  fw::RuntimeAddEventHandler(button, "Action", nullptr);  // unbound again
  r->seen.clear();
  button->Push();
  EXPECT_TRUE(r->seen.empty());
}

TEST_F(ControlsTest, BindingChecksTheEventAndTheHandler) {
  auto r = std::make_shared<Receiver>();
  auto button = Make<fw::PushButton>("B");
  auto label = Make<fw::Label>("L");
  // Binding is checked: a PushButton has no MouseDown event, and a Canvas handler does not match a
  // Label sender. Both throw RuntimeException.
  EXPECT_THROW(fw::RuntimeAddEventHandler(button, "MouseDown",
                                          fw::RuntimeCreateDelegate(&Receiver::Action, r)),
               fw::RuntimeException);
  EXPECT_THROW(fw::RuntimeAddEventHandler(label, "MouseDown",
                                          fw::RuntimeCreateDelegate(&Receiver::CanvasDown, r)),
               fw::RuntimeException);
}

TEST_F(ControlsTest, ExceptionEscapingAHandlerIsReportedNotPassedIntoTheToolkit) {
  std::vector<std::string> reports;
  // The reporter receives the exception that escaped the handler. The click returns normally
  // instead of the exception unwinding through Qt.
  fw::SetUnhandledReporter(
      [&](std::exception_ptr e, std::string_view) { reports.push_back(fw::DescribeException(e)); });
  auto r = std::make_shared<Receiver>();
  auto button = Make<fw::PushButton>("B");
  fw::RuntimeAddEventHandler(button, "Action", fw::RuntimeCreateDelegate(&Receiver::Fail, r));
  button->Button()->click();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("NilObjectException"), std::string::npos);
}

TEST_F(ControlsTest, HandlerThatClosesAndFreesTheWindowFromItsOwnButton) {
  // Closer holds only a weak_ptr, so it does not keep the window alive.
  struct Closer {
    std::weak_ptr<fw::Window> w;
    void Action(fw::PushButton&) { w.lock()->Close(); }
  };
  auto closer = std::make_shared<Closer>();
  auto other = std::make_shared<fw::Window>();
  other->Show();
  closer->w = other;
  auto b = other->New<fw::PushButton>();
  b->Constructor();
  other->AddControl("B", b);
  fw::RuntimeAddEventHandler(b, "Action", fw::RuntimeCreateDelegate(&Closer::Action, closer));
  QPointer<QPushButton> q = b->Button();
  std::weak_ptr<fw::Window> weak = other;
  // After these resets, the window and button have no owner outside the framework. The Close in
  // the handler lets the window be freed while the click is still being delivered.
  b.reset();
  other.reset();
  q->click();  // the window and the button go while the click is delivered
  EXPECT_TRUE(weak.expired());
  // The Qt button is only deleted once deferred-delete events are processed, which is when the
  // QPointer becomes null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(q.isNull());
}

// --- canvas and wheel ---

TEST_F(ControlsTest, CanvasPaintsItsBackdropWithTheMaskAsTransparency) {
  auto pic = std::make_shared<fw::Picture>(4, 4);
  pic->MutableImage().fill(QColor(200, 0, 0));
  // In the mask, black is opaque and white is transparent. Only the left column of the 4x4 red
  // picture is transparent.
  QImage& mask = pic->Mask(true)->MutableImage();                   // black: opaque
  for (int y = 0; y < 4; ++y) mask.setPixelColor(0, y, Qt::white);  // left column transparent
  auto canvas = Make<fw::Canvas>("C", Common("C").Bool("EraseBackground", true).Bytes());
  canvas->SetBackdrop(pic);
  EXPECT_EQ(canvas->Backdrop(), pic);

  const QImage shot = window->ContentWidget()->grab().toImage();
  // The canvas sits at (20, 30). The pixel at (22, 32) is inside the opaque part of the picture
  // and so is red. The pixel at (20, 32) is in the masked column, and the pixel at (30, 40) is
  // past the 4x4 picture, so both show the window colour.
  EXPECT_EQ(shot.pixelColor(20 + 2, 30 + 2), QColor(200, 0, 0));
  EXPECT_EQ(shot.pixelColor(20, 30 + 2), QColor(0x3C, 0x3C, 0x3C));
  EXPECT_EQ(shot.pixelColor(20 + 10, 30 + 10), QColor(0x3C, 0x3C, 0x3C));  // past the picture

  // Clearing the backdrop repaints the canvas with the window colour.
  canvas->SetBackdrop(nullptr);
  EXPECT_EQ(window->ContentWidget()->grab().toImage().pixelColor(22, 32), QColor(0x3C, 0x3C, 0x3C));
}

TEST_F(ControlsTest, ProgressWheelTurnsOnlyWhileVisibleAndEnabled) {
  // The wheel starts hidden and disabled. It spins only while it is both visible and enabled.
  auto wheel = Make<fw::ProgressWheel>("W", Common("W", false, false).Bytes());
  EXPECT_FALSE(wheel->Spinning());
  wheel->SetVisible(true);
  EXPECT_FALSE(wheel->Spinning());
  wheel->SetEnabled(true);
  EXPECT_TRUE(wheel->Spinning());
  wheel->SetVisible(false);
  EXPECT_FALSE(wheel->Spinning());
  const QImage shot = [&] {
    // The wheel is made visible again before grabbing, so the grab shows a drawn wheel and not an
    // empty image.
    wheel->SetVisible(true);
    return wheel->Widget()->grab().toImage();
  }();
  EXPECT_FALSE(shot.isNull());
}

// --- the main-thread rule, message box and web addresses ---

TEST_F(ControlsTest, ControlSettersAndMsgBoxOnAWorkerRaiseButShowURLDoesNot) {
  // The main-thread rule is on, and RaisedOnWorker runs each action on a worker and returns the
  // names of those that threw.
  auto field = Make<fw::TextField>("F");
  auto label = Make<fw::Label>("L");
  std::vector<std::string> boxes, urls;
  fw::SetMsgBoxHandler([&](const std::string& t) { boxes.push_back(t); });
  fw::SetShowURLHandler([&](const std::string& u) { urls.push_back(u); });
  fw::SetMainThreadRuleActive(true);
  const std::vector<std::string> raised = testsupport::RaisedOnWorker({
      {"ReadOnly", [&] { field->SetReadOnly(true); }},
      {"Text get", [&] { (void)field->Text(); }},
      {"Label", [&] { label->SetText("x"); }},
      {"TextUnit", [&] { label->SetTextUnit(uint8_t{0}); }},
      {"Visible", [&] { label->SetVisible(false); }},
      {"MsgBox", [&] { fw::MsgBox("from a worker"); }},
      {"ShowURL", [&] { fw::ShowURL("http://worker.example/"); }},
  });
  // Every control setter, the Text getter and MsgBox throw on a worker, while ShowURL does not.
  EXPECT_EQ(raised, (std::vector<std::string>{"ReadOnly", "Text get", "Label", "TextUnit",
                                              "Visible", "MsgBox"}));
  // An empty boxes list shows that MsgBox threw before reaching its handler. ReadOnly staying
  // false shows that the raised setter changed nothing.
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(urls, (std::vector<std::string>{"http://worker.example/"}));
  EXPECT_FALSE(field->ReadOnly());
}

TEST_F(ControlsTest, MsgBoxAndShowURLGoToTheirHandlers) {
  std::vector<std::string> boxes, urls;
  // With handlers set, MsgBox and ShowURL pass their text to the handlers unchanged.
  fw::SetMsgBoxHandler([&](const std::string& t) { boxes.push_back(t); });
  fw::SetShowURLHandler([&](const std::string& u) { urls.push_back(u); });
  fw::MsgBox("Enter a Tumblr blogadress!");
  fw::ShowURL("https://maker.example/");
  EXPECT_EQ(boxes, (std::vector<std::string>{"Enter a Tumblr blogadress!"}));
  EXPECT_EQ(urls, (std::vector<std::string>{"https://maker.example/"}));
}

// --- keyboard focus on push buttons ---

struct ButtonFocusCase {
  const char* what;
  bool isDefault;
};

void PrintTo(const ButtonFocusCase& c, std::ostream* os) { *os << c.what; }

class ButtonFocus : public ControlsTest, public ::testing::WithParamInterface<ButtonFocusCase> {};

// Tab onto the button shows that it has the focus (the style alone draws a
// default button the same with and without it); without the focus the button
// looks exactly as the style draws a button of its kind.
TEST_P(ButtonFocus, TabShowsTheFocusAndWithoutItTheStylesLookStays) {
  // TabIndex 1 on the field and 2 on the button set the Tab order the test walks: field, then
  // button, then field again.
  auto field = Make<fw::TextField>("F", Common("F").Int32("TabIndex", 1).Bytes());
  auto button = Make<fw::PushButton>("B", fw::LayoutTableWriter()
                                              .Int32("Left", 120)
                                              .Int32("Top", 60)
                                              .Int32("Width", 50)
                                              .Int32("Height", 20)
                                              .Int32("TabIndex", 2)
                                              .String("Caption", "Go")
                                              .Bool("Default", GetParam().isDefault)
                                              .Bytes());
  QWidget* drawn = button->Button();
  // The toolkit's own button beside it, as the style draws one of its kind.
  QPushButton stock("Go", window->ContentWidget());
  stock.setGeometry(180, 60, 50, 20);
  stock.setDefault(GetParam().isDefault);
  stock.setFont(drawn->font());
  // NoFocus keeps the stock button out of the Tab order.
  stock.setFocusPolicy(Qt::NoFocus);
  stock.show();

  // Focus starts on the field, so the framework button is first drawn without focus.
  ASSERT_TRUE(testsupport::FocusByMouse(window->Widget(), field->Widget()));
  const QImage before = testsupport::Look(drawn);
  // Without focus, the framework button must match the stock button pixel for pixel.
  EXPECT_EQ(testsupport::PixelsDiffering(before, testsupport::Look(&stock)), 0);

  ASSERT_EQ(testsupport::PressTab(), drawn);
  // With focus, at least 60 pixels must change, for both default and plain buttons.
  EXPECT_GE(testsupport::PixelsDiffering(before, testsupport::Look(drawn)), 60)
      << "the focus does not show";

  ASSERT_EQ(testsupport::PressTab(), field->Widget());
  // Once focus leaves, the button must look exactly as it did before it had focus.
  EXPECT_EQ(testsupport::PixelsDiffering(before, testsupport::Look(drawn)), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ButtonFocus,
                         ::testing::Values(ButtonFocusCase{"default button", true},
                                           ButtonFocusCase{"plain button", false}));

}  // namespace
