// Another X client for the window-walk test: maps top-level windows titled
// argv[1], carrying its own _NET_WM_PID, and destroys them when told, so the
// test decides when they vanish. Lines on stdin steer it, one answer each
// on stdout once the X server has carried it out:
//   start: "ready" once the first set is mapped
//   "destroy" -> "destroyed": every other window of the set is gone
//   "next"    -> "ready": the rest is gone and a new set is mapped
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t windowCount = 50;

void answer(const char* text) {
    std::puts(text);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    std::array<Window, windowCount> windows{};
    const auto mapSet = [&] {
        for (Window& window : windows) {
            window =
                XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
            XStoreName(display, window, argv[1]);
            XChangeProperty(display, window, pidAtom, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&pid), 1);
            XMapWindow(display, window);
        }
        XSync(display, False);  // the server has mapped them before the answer
    };
    mapSet();
    answer("ready");
    std::array<char, 64> line{};
    while (std::fgets(line.data(), line.size(), stdin) != nullptr) {
        if (std::strcmp(line.data(), "destroy\n") == 0) {
            for (std::size_t i = 0; i < windows.size(); i += 2) XDestroyWindow(display, windows[i]);
            XSync(display, False);
            answer("destroyed");
        } else if (std::strcmp(line.data(), "next\n") == 0) {
            for (std::size_t i = 1; i < windows.size(); i += 2) XDestroyWindow(display, windows[i]);
            mapSet();
            answer("ready");
        } else {
            return 2;
        }
    }
    XCloseDisplay(display);
    return 0;
}
