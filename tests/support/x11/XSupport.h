#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ratedesk::test {

// A plain X11 window covering the whole screen of a display, holding the
// keyboard focus: it receives whatever synthetic input lands there. Kept
// apart from Qt: Xlib's macros clash with Qt's headers.
class XTestWindow {
  public:
    explicit XTestWindow(const std::string& display);
    ~XTestWindow();
    XTestWindow(const XTestWindow&) = delete;
    XTestWindow& operator=(const XTestWindow&) = delete;

    // What arrived since the last call, in order: "click X Y" (screen
    // position of a left-button press), "up", "down", and "type TEXT" for
    // each run of typed characters (line breaks and tabs included).
    std::vector<std::string> received();

    // Moves the real pointer, as a person would.
    void movePointer(int x, int y);

  private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};

struct Placement {
    int x, y, width, height;
    bool operator==(const Placement&) const = default;
};
void PrintTo(const Placement& placement, std::ostream* out);

// Watches the top-level windows of a display, as a window manager would.
// Each wait gives up with an exception after a minute, to end a hang rather
// than to measure anything: the events come in order.
class TopLevelWindows {
  public:
    using WindowId = unsigned long;

    explicit TopLevelWindows(const std::string& display);
    ~TopLevelWindows();
    TopLevelWindows(const TopLevelWindows&) = delete;
    TopLevelWindows& operator=(const TopLevelWindows&) = delete;

    // The next window mapped on the screen.
    WindowId nextMapped();
    Placement placement(WindowId window);
    // Where the window is once it has left `from`.
    Placement nextMove(WindowId window, Placement from);
    // What the frame's close button does.
    void close(WindowId window);

  private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};

}  // namespace ratedesk::test
