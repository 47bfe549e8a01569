#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/gui/PhysicalPixels.h"

namespace ratedesk {

ScreenSize physicalScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QSize size = screen->geometry().size() * screen->devicePixelRatio();
    return {size.width(), size.height()};
}

void moveToPhysical(QWidget& window, PixelPosition at) {
    const QScreen* screen = window.screen();
    const QPoint place = screen == nullptr ? QPoint(at.x, at.y) : logicalPoint(*screen, at);
    if (window.pos() != place) window.move(place);
}

}  // namespace ratedesk
