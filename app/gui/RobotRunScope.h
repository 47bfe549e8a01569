#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <optional>
#include <span>

#include "robot/feeding/RobotEnvironment.h"

class QWidget;

namespace ratedesk {

// How far a window keeps from a point the robot clicks.
inline constexpr int kRobotPointMargin = 8;

// Where a window whose frame is frame goes while the robot clicks at
// points: wholly inside available and clear of every point by margin, as
// near its place as can be; when no such place exists, one where its top
// keepInSight pixels (its header, with the progress line) stay on screen;
// its own place when not even that is clear.
QPoint placeClearOf(const QRect& available, const QRect& frame, std::span<const QPoint> points,
                    int keepInSight, int margin = kRobotPointMargin);

// Keeps a window out from under the robot's points while a run lasts, and
// puts it back where it was after: the robot's run watch. Both calls may
// come from any thread; starting returns once the window has moved, so no
// click lands on it, ended does not wait.
class RobotRunScope {
  public:
    // inSight: the part of window that must stay on screen (its progress
    // line), with all above it.
    RobotRunScope(QWidget& window, const QWidget& inSight);

    void starting(ScreenPoint point3, ScreenPoint point4);
    void ended();
    RobotEnvironment::RunWatch watch();

  private:
    void moveClear(const QPoint& point3, const QPoint& point4);
    void moveBack();

    QPointer<QWidget> window_;
    QPointer<const QWidget> inSight_;
    std::optional<QPoint> home_;  // on the GUI thread only
};

}  // namespace ratedesk
