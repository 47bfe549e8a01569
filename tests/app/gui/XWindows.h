#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ratedesk::test {

// Asks every top-level window of process pid titled title on the X server
// of $DISPLAY to close (other tests may show windows of the same title), as a window manager's
// close button does. Returns how many it asked; 0 also when there is no X server. Kept apart from
// Qt: Xlib's macros clash with Qt's headers. insideTheWalk, when given, runs once the walk has
// listed the windows and before it calls on any of them (a seam for the test of windows that
// vanish in between).
int requestCloseOfWindowsTitled(const std::string& title, long pid,
                                const std::function<void()>& insideTheWalk = {});

// The sizes (width, height) of the images in window's _NET_WM_ICON on the X
// server of $DISPLAY, the icon the desktop shows for it; none when unset.
std::vector<std::pair<long, long>> windowIconSizes(unsigned long window);

// A window manager's ping (_NET_WM_PING) to window on the X server of
// $DISPLAY, sent when this is made; its client answers by sending it back to
// the root window, which this listens on. Throws when there is no X server.
class WindowManagerPing {
  public:
    explicit WindowManagerPing(unsigned long window);
    ~WindowManagerPing();
    WindowManagerPing(const WindowManagerPing&) = delete;
    WindowManagerPing& operator=(const WindowManagerPing&) = delete;

    // Looks, without waiting, whether the answer has come.
    bool answered();

  private:
    void* display_;
    unsigned long window_;
    long stamp_;
};

// Where the X server has window (a Qt winId), in root coordinates.
struct ServerRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};
std::optional<ServerRect> windowOnServer(unsigned long window);

// The window that window (a Qt winId) is transient for, as its
// WM_TRANSIENT_FOR on the X server names it (the window that owns a dialog:
// the window manager keeps the dialog with it and gives it no taskbar entry
// of its own); none when it has no such property.
std::optional<unsigned long> transientFor(unsigned long window);

// The left button's events as the X server sends them to window (a Qt
// winId) at x, y in it: down, a move with it held, up. Sent to the window
// itself, so that other tests' windows on the same server are not in the way.
enum class PointerEvent { Press, Drag, Release };
void sendPointerEvent(unsigned long window, PointerEvent event, int x, int y);

}  // namespace ratedesk::test
