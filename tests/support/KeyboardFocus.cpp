/*
 * Qt helpers for focus tests. FocusByMouse and PressTab change the focus through the application's
 * event handling and pump events so the change has landed before they return. Look and
 * PixelsDiffering let a test compare how a widget is drawn.
 */
#include "tests/support/KeyboardFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

#include "tests/support/Waiting.h"

namespace testsupport {

bool FocusByMouse(QWidget* top, QWidget* on) {
  top->activateWindow();
  on->setFocus(Qt::MouseFocusReason);
  // Events are processed inside the polled condition, because activation and focus-in arrive as
  // queued events.
  return WaitUntil([&] {
    QApplication::processEvents();
    return QApplication::activeWindow() == top && QApplication::focusWidget() == on;
  });
}

QWidget* PressTab() {
  QWidget* focused = QApplication::focusWidget();
  if (!focused) return nullptr;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(focused, &press);
  if (QWidget* now = QApplication::focusWidget()) {
    // The release goes to the widget focused after the press, since the press may have moved the
    // focus.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(now, &release);
  }
  QApplication::processEvents();
  return QApplication::focusWidget();
}

// One pixel format for every capture, so PixelsDiffering compares like with like.
QImage Look(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

int PixelsDiffering(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

}  // namespace testsupport
