#include "app/forms/DisplayScaling.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace ratedesk {

namespace {

// One axis: the least move that puts [place, place + size) inside
// [low, low + room), the low edge winning when it cannot.
int inside(int place, int size, int low, int room) {
    return std::max(low, std::min(place, low + room - size));
}

}  // namespace

void enableDisplayScaling() {
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Pictures (the icon) drawn at the display's pixels, not blown up.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#ifdef _WIN32
    // Windows' setting is the factor itself.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#endif
    // Elsewhere Qt's own rounding to a whole factor: X servers report a
    // DPI measured from the screen's size (Xvfb's gives 1.04), which would
    // blur every window by a few percent.
}

QPoint placeInside(const QRect& frame, const QRect& available) {
    return {inside(frame.x(), frame.width(), available.x(), available.width()),
            inside(frame.y(), frame.height(), available.y(), available.height())};
}

void placeOnScreen(QWidget& window, const QRect& place) {
    const QScreen* screen = QGuiApplication::screenAt(place.topLeft());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QPoint at =
        screen == nullptr ? place.topLeft() : placeInside(place, screen->availableGeometry());
    window.setGeometry(QRect(at, place.size()));
}

}  // namespace ratedesk
