#include "app/gui/PhysicalPixels.h"

#include <QScreen>
#include <cmath>

namespace ratedesk {

QPoint logicalPoint(const QScreen& screen, PixelPosition at) {
    // Qt 5 scales a screen's pixels about its top-left corner, which keeps
    // its place.
    const qreal ratio = screen.devicePixelRatio();
    const QPoint origin = screen.geometry().topLeft();
    const auto scaled = [ratio](int offset) {
        return static_cast<int>(std::lround(offset / ratio));
    };
    return origin + QPoint(scaled(at.x - origin.x()), scaled(at.y - origin.y()));
}

}  // namespace ratedesk
