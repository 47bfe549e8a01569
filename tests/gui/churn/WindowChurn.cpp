// Another X client for the window-walk test: maps top-level windows titled
// argv[1], carrying its own _NET_WM_PID, and destroys them again, without
// end. Writes "ready" on stdout once the first of them are mapped.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    for (bool first = true;; first = false) {
        std::array<Window, 50> windows{};
        for (Window& window : windows) {
            window =
                XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
            XStoreName(display, window, argv[1]);
            XChangeProperty(display, window, pidAtom, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&pid), 1);
            XMapWindow(display, window);
        }
        XSync(display, False);
        if (first) {
            std::puts("ready");
            std::fflush(stdout);
        }
        for (Window window : windows) XDestroyWindow(display, window);
        XFlush(display);
    }
}
