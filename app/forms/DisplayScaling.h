#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace ratedesk {

// Before the application object is made: the windows scale with the
// display, fonts and geometry alike. On Windows by the display's own factor
// (125 % stays 1.25, where Qt would round it to 1 and draw the fonts too
// big for the forms); on Linux by the desktop's, rounded to a whole one.
void enableDisplayScaling();

// Where a window whose frame is frame goes on a screen whose free area is
// available: its own place when it fits there whole, else moved the least
// way inside (top-left first when it is larger than the area).
QPoint placeInside(const QRect& frame, const QRect& available);

// The window's place on its screen: at place, moved inside the screen's
// free area when it would not lie there whole (a display scaled up leaves
// fewer logical pixels than the place was made for).
void placeOnScreen(QWidget& window, const QRect& place);

}  // namespace ratedesk
