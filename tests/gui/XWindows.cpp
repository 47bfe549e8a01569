/*
 * Finds the top-level windows of one process by title, over an X connection of its own, and asks
 * them to close as a window manager would. The walk takes the root window's direct children,
 * compares title and then owner, and sends the request to those that match both. The owner is read
 * from a property on the window itself.
 */
#include "tests/gui/XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace ratedesk::test {

namespace {

// The _NET_WM_PID of window, or -1.
long windowPid(Display* display, ::Window window) {
    // True looks the name up without creating it; None means it was never interned, so no window
    // can carry the property.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return -1;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &remaining, &data) == Success &&
        data != nullptr) {
        // Xlib returns format 32 items as an array of longs, 8 bytes each on 64-bit Linux, hence
        // the read through unsigned long.
        if (format == 32 && items == 1)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

}  // namespace

// Returns the number of requests sent, not of windows closed; 0 also when no display can be
// opened.
int requestCloseOfWindowsTitled(const std::string& title, long pid) {
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr),
                                                                     XCloseDisplay);
    if (!display) return 0;
    const Atom protocols = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display.get(), "WM_DELETE_WINDOW", False);
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    int asked = 0;
    XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        if (XFetchName(display.get(), children[i], &name) == 0 || name == nullptr) continue;
        if (title == name && windowPid(display.get(), children[i]) == pid) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = children[i];
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(deleteWindow);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display.get(), children[i], False, NoEventMask, &event);
            ++asked;
        }
        XFree(name);
    }
    if (children != nullptr) XFree(children);
    XFlush(display.get());
    return asked;
}

}  // namespace ratedesk::test
