#include <windows.h>

#include <QScreen>
#include <QWidget>

#include "app/gui/PhysicalPixels.h"

namespace ratedesk {

// The program is aware of the display's scale (its manifest; Qt's windows
// platform too), so Windows answers in the screen's own pixels, as it does
// the robot's input.
ScreenSize physicalScreenSize() {
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void moveToPhysical(QWidget& window, PixelPosition at) {
    // Qt's own place for the window as near as its logical pixels come;
    // then, once there is a native window, the pixel itself.
    if (const QScreen* screen = window.screen()) window.move(logicalPoint(*screen, at));
    if (const WId id = window.internalWinId(); id != 0)
        SetWindowPos(reinterpret_cast<HWND>(id), nullptr, at.x, at.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace ratedesk
