#pragma once

#include <QPoint>

#include "robot/input/SyntheticInput.h"

class QScreen;
class QWidget;

namespace ratedesk {

// The robot's points and the checker's places are pixels of the screen
// itself; Qt counts logical ones, fewer when the display is scaled up (at
// 150 % a 1920 x 1080 screen is 1280 x 720 to Qt).

// The primary screen in its own pixels, as the robot's input sees it.
ScreenSize physicalScreenSize();

// Puts the top-left corner of window's frame at a pixel of the screen,
// exactly once the window is shown (a logical place cannot name every
// pixel at 150 %): call it again after showing.
void moveToPhysical(QWidget& window, PixelPosition at);

// A pixel of screen as Qt's logical coordinates.
QPoint logicalPoint(const QScreen& screen, PixelPosition at);

}  // namespace ratedesk
