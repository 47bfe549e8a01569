/*
 * Talks to an X server through Xlib in two roles: receiver of synthetic input and observer of
 * other programs' windows. Each class opens its own connection and keeps it in a private struct,
 * so that no Xlib type reaches the header. The receiver sets up window, focus and input context in
 * its constructor and turns queued events into strings on request. The observer selects
 * notifications on the root window and takes them off the queue one by one, so an event that one
 * wait passes over is gone for the next.
 */
#include "tests/support/x11/XSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <stdexcept>

namespace ratedesk::test {

struct XTestWindow::Connection {
    Display* display = nullptr;
    ::Window window = 0;
    XIM im = nullptr;
    XIC ic = nullptr;
};

XTestWindow::XTestWindow(const std::string& display) : x_(std::make_unique<Connection>()) {
    x_->display = XOpenDisplay(display.c_str());
    if (x_->display == nullptr) throw std::runtime_error("cannot open the display " + display);
    Display* d = x_->display;
    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes{};
    // A window manager leaves an override-redirect window alone, so it stays unframed at 0,0 in
    // the size of the screen.
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask | KeyPressMask | StructureNotifyMask;
    x_->window = XCreateWindow(d, RootWindow(d, screen), 0, 0, DisplayWidth(d, screen),
                               DisplayHeight(d, screen), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(d, x_->window);
    XEvent event;
    // Only a viewable window can take the focus: asking before the map is done would be a BadMatch
    // error.
    do XWindowEvent(d, x_->window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    XSetInputFocus(d, x_->window, RevertToParent, CurrentTime);

    // Text the way a toolkit reads it: through an input context, in UTF-8.
    XSetLocaleModifiers("@im=none");
    x_->im = XOpenIM(d, nullptr, nullptr, nullptr);
    if (x_->im == nullptr) throw std::runtime_error("no X input method");
    x_->ic = XCreateIC(x_->im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                       x_->window, XNFocusWindow, x_->window, nullptr);
    if (x_->ic == nullptr) throw std::runtime_error("no X input context");
    // When this returns the server has handled the focus request, so keys sent from then on arrive
    // here.
    XSync(d, False);
}

XTestWindow::~XTestWindow() {
    // The context goes before its input method, and both before the connection they use. Closing
    // the connection also destroys the window.
    if (x_->ic != nullptr) XDestroyIC(x_->ic);
    if (x_->im != nullptr) XCloseIM(x_->im);
    XCloseDisplay(x_->display);
}

std::vector<std::string> XTestWindow::received() {
    Display* d = x_->display;
    // The round trip puts every event the server made before it in our queue.
    XSync(d, False);
    std::vector<std::string> seen;
    // XNextEvent blocks on an empty queue, so the loop ends as soon as nothing is pending.
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == MappingNotify) {
            // Xlib caches the keyboard mapping; without the refresh, keys pressed after a
            // remapping would be decoded by the old one.
            XRefreshKeyboardMapping(&event.xmapping);
        } else if (event.type == ButtonPress && event.xbutton.button == Button1) {
            seen.push_back("click " + std::to_string(event.xbutton.x_root) + " " +
                           std::to_string(event.xbutton.y_root));
        } else if (event.type == KeyPress) {
            char text[64];
            KeySym sym = NoSymbol;
            Status status = 0;
            const int length =
                Xutf8LookupString(x_->ic, &event.xkey, text, sizeof text - 1, &sym, &status);
            // Keys a, b, Return, Up, c give "type ab\n", "up", "type c": any other entry ends a
            // run. Return is told by its symbol, as its looked-up text would be a carriage return.
            if (sym == XK_Up || sym == XK_Down) {
                seen.push_back(sym == XK_Up ? "up" : "down");
            } else if (sym == XK_Return || sym == XK_Tab) {
                if (seen.empty() || !seen.back().starts_with("type ")) seen.push_back("type ");
                seen.back() += sym == XK_Return ? '\n' : '\t';
            } else if (length > 0 && (status == XLookupChars || status == XLookupBoth)) {
                if (seen.empty() || !seen.back().starts_with("type ")) seen.push_back("type ");
                // The lookup adds no terminating null, so length marks the end. Text too long for
                // the buffer has another status and never gets here.
                seen.back().append(text, static_cast<std::size_t>(length));
            }
        }
    }
    return seen;
}

void XTestWindow::movePointer(int x, int y) {
    XWarpPointer(x_->display, None, DefaultRootWindow(x_->display), 0, 0, 0, 0, x, y);
    XSync(x_->display, False);
}

void PrintTo(const Placement& p, std::ostream* out) {
    *out << p.width << "x" << p.height << "+" << p.x << "+" << p.y;
}

struct TopLevelWindows::Connection {
    Display* display = nullptr;

    // Looks in Xlib's own queue before polling, since events already read leave the socket silent.
    // Each call has a fresh 60 seconds, so unrelated events prolong a caller's loop. Only a poll
    // result of 0 is a timeout; an interrupted poll goes round again.
    XEvent next(const char* waitingFor) {
        while (XPending(display) == 0) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            if (poll(&connection, 1, 60'000) == 0)
                throw std::runtime_error(std::string("gave up waiting for ") + waitingFor);
        }
        XEvent event;
        XNextEvent(display, &event);
        return event;
    }
};

TopLevelWindows::TopLevelWindows(const std::string& display) : x_(std::make_unique<Connection>()) {
    x_->display = XOpenDisplay(display.c_str());
    if (x_->display == nullptr) throw std::runtime_error("cannot open the display " + display);
    XSelectInput(x_->display, DefaultRootWindow(x_->display), SubstructureNotifyMask);
    XSync(x_->display, False);
}

TopLevelWindows::~TopLevelWindows() { XCloseDisplay(x_->display); }

// Passes over override-redirect windows, such as menus and tooltips, which a window manager does
// not handle either.
TopLevelWindows::WindowId TopLevelWindows::nextMapped() {
    for (;;) {
        const XEvent event = x_->next("a window to be mapped");
        if (event.type == MapNotify && !event.xmap.override_redirect) return event.xmap.window;
    }
}

Placement TopLevelWindows::placement(WindowId window) {
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(x_->display, window, &root, &x, &y, &width, &height, &border, &depth);
    return {x, y, static_cast<int>(width), static_cast<int>(height)};
}

// A ConfigureNotify also comes for a resize or restacking, so one that still has the x and y of
// from is skipped. The size returned is the event's, not from's.
Placement TopLevelWindows::nextMove(WindowId window, Placement from) {
    for (;;) {
        const XEvent event = x_->next("the window to move");
        if (event.type != ConfigureNotify || event.xconfigure.window != window) continue;
        const XConfigureEvent& c = event.xconfigure;
        if (c.x != from.x || c.y != from.y) return {c.x, c.y, c.width, c.height};
    }
}

// Only asks, by the WM_DELETE_WINDOW message: the program itself decides whether to close. With an
// empty event mask the message goes to the client that created the window.
void TopLevelWindows::close(WindowId window) {
    Display* d = x_->display;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &event);
    XFlush(d);
}

}  // namespace ratedesk::test
