/*
 * Moves a window aside before robot input begins and restores it afterwards. The two robot points
 * arrive as screen pixels, are handed to the window's own thread, become logical coordinates
 * there, and go with the window's frame into a geometric search for the nearest clear place. The
 * position to return to is kept from the first start until the matching end, and is touched only
 * on the window's thread.
 */
#include "app/gui/RobotRunScope.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "app/gui/PhysicalPixels.h"

namespace ratedesk {

namespace {

bool covers(const QRect& frame, const QPoint& point, int margin) {
    return frame.adjusted(-margin, -margin, margin, margin).contains(point);
}

// Each way of one axis to be clear of a point, with the window's place and
// the screen's edges: the nearest clear place has its coordinates among them.
std::vector<int> candidates(int place, int low, int high, int size,
                            std::span<const int> coordinates, int margin) {
    std::vector<int> found{place, low, high - size + 1};
    for (const int c : coordinates) {
        // With size 100, margin 8 and c 500 this gives 392: the window ends at 491, its margin at
        // 499. The next line gives 509, whose margin begins at 501.
        found.push_back(c - margin - size);
        found.push_back(c + margin + 1);
    }
    return found;
}

}  // namespace

QPoint placeClearOf(const QRect& available, const QRect& frame, std::span<const QPoint> points,
                    int keepInSight, int margin) {
    std::vector<int> xs, ys;
    for (const QPoint& p : points) {
        xs.push_back(p.x());
        ys.push_back(p.y());
    }
    const std::vector<int> columns =
        candidates(frame.x(), available.left(), available.right(), frame.width(), xs, margin);
    std::vector<int> rows =
        candidates(frame.y(), available.top(), available.bottom(), frame.height(), ys, margin);
    // The lowest allowed row of the second pass; with bottom 1079 and keepInSight 150 it is 930.
    rows.push_back(available.bottom() - keepInSight + 1);
    const auto clear = [&](const QRect& at) {
        return std::none_of(points.begin(), points.end(),
                            [&](const QPoint& p) { return covers(at, p, margin); });
    };
    // Squared distance is enough to compare; long long keeps the squares from overflowing int.
    const auto distance = [&](const QPoint& at) {
        const QPoint d = at - frame.topLeft();
        return static_cast<long long>(d.x()) * d.x() + static_cast<long long>(d.y()) * d.y();
    };
    // Wholly on screen first; then with only the top in sight.
    for (const int lowest :
         {available.bottom() - frame.height() + 1, available.bottom() - keepInSight + 1}) {
        std::optional<QPoint> best;
        for (const int x : columns) {
            if (x < available.left() || x + frame.width() - 1 > available.right()) continue;
            for (const int y : rows) {
                if (y < available.top() || y > lowest) continue;
                const QPoint at(x, y);
                if (!clear(QRect(at, frame.size()))) continue;
                // The strict comparison keeps the first of equally near places. An unmoved window
                // has distance 0, so it wins whenever it is clear and within bounds.
                if (!best || distance(at) < distance(*best)) best = at;
            }
        }
        if (best) return *best;
    }
    return frame.topLeft();
}

RobotRunScope::RobotRunScope(QWidget& window, const QWidget& inSight)
    : window_(&window), inSight_(&inSight) {}

void RobotRunScope::starting(ScreenPoint point3, ScreenPoint point4) {
    const auto pixel = [](ScreenPoint p) {
        const PixelPosition at = wholePixel(p);
        return QPoint(at.x, at.y);
    };
    const QPoint a = pixel(point3), b = pixel(point4);
    if (window_.isNull()) return;
    // A blocking queued call to the caller's own thread would deadlock, hence the direct call.
    // From another thread, the window's thread must be running its event loop, or this waits
    // forever.
    if (QThread::currentThread() == window_->thread())
        moveClear(a, b);
    else
        QMetaObject::invokeMethod(
            window_, [this, a, b] { moveClear(a, b); }, Qt::BlockingQueuedConnection);
}

void RobotRunScope::ended() {
    if (window_.isNull()) return;
    if (QThread::currentThread() == window_->thread())
        moveBack();
    else
        QMetaObject::invokeMethod(
            window_, [this] { moveBack(); }, Qt::QueuedConnection);
}

// Both callbacks hold this, so the scope must outlive whoever keeps the watch.
RobotEnvironment::RunWatch RobotRunScope::watch() {
    return {.starting = [this](ScreenPoint a, ScreenPoint b) { starting(a, b); },
            .ended = [this] { ended(); }};
}

void RobotRunScope::moveClear(const QPoint& point3, const QPoint& point4) {
    QWidget* window = window_;
    if (window == nullptr || !window->isVisible()) return;
    const QScreen* screen = window->screen();
    if (screen == nullptr) return;
    // The robot's points are the screen's own pixels.
    const auto logical = [screen](const QPoint& p) {
        return logicalPoint(*screen, PixelPosition{p.x(), p.y()});
    };
    const QPoint points[] = {logical(point3), logical(point4)};
    const QRect frame = window->frameGeometry();
    // Height from the frame's top to the bottom of inSight, title bar included: a bottom at 120
    // under a 30 pixel title bar gives 150. mapTo needs inSight to be a descendant of window.
    const int keepInSight = inSight_.isNull()
                                ? frame.height()
                                : inSight_->mapTo(window, QPoint(0, inSight_->height())).y() +
                                      (window->geometry().y() - frame.y());
    const QPoint place = placeClearOf(screen->availableGeometry(), frame, points, keepInSight);
    // A second start before an end keeps the first place, not the one the robot run moved the
    // window to.
    if (!home_) home_ = frame.topLeft();
    if (place == frame.topLeft()) return;
    window->move(place);
    // The robot's input is another connection to the window system: the
    // move must be there before its first click.
    QGuiApplication::sync();
}

void RobotRunScope::moveBack() {
    // Emptied as it is read, so a repeated end, or one after a start that found the window hidden,
    // moves nothing.
    const std::optional<QPoint> home = std::exchange(home_, std::nullopt);
    if (!home || window_.isNull()) return;
    window_->move(*home);
}

}  // namespace ratedesk
