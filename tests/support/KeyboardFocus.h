#pragma once
#include <QImage>

class QWidget;

namespace testsupport {

// Makes top the active window and gives `on` the focus as a click would (a
// focus change that does not come from the keyboard); false when that has not
// happened within 5 s.
bool FocusByMouse(QWidget* top, QWidget* on);

// Presses Tab on the focused widget as the keyboard does, and returns the
// widget that has the focus afterwards (nullptr: none).
QWidget* PressTab();

// What w looks like now, drawn offscreen.
QImage Look(QWidget* w);

// The number of pixels that differ between two pictures; every pixel of the
// larger when their sizes differ.
int PixelsDiffering(const QImage& a, const QImage& b);

}  // namespace testsupport
