/*
 * Talks to the X server through Xlib to examine windows by id and to send them events: close
 * requests, pings and pointer events. The exported free functions each open a connection of their
 * own and close it on return, so they share no state and may be called in any order. Without a
 * server they return an empty or zero result or do nothing. WindowManagerPing instead keeps one
 * connection for its whole life, because the answer arrives as an event on the connection that
 * listens for it. Where windows may vanish between calls, an XErrorsIgnored is placed right after
 * the connection is opened.
 */
#include "tests/app/gui/XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <stdexcept>

namespace ratedesk::test {

namespace {

// Other clients' windows can be destroyed between the tree query and the
// calls on them. Xlib's default handler ends the process on the BadWindow
// that follows; while this lives, such errors are dropped and the calls
// simply fail. Xlib's handler is per process: the previous one comes back.
class XErrorsIgnored {
  public:
    explicit XErrorsIgnored(Display* display)
        : display_(display), previous_(XSetErrorHandler(ignore)) {}
    ~XErrorsIgnored() {
        XSync(display_, False);  // errors of our requests arrive while ours is in place
        XSetErrorHandler(previous_);
    }
    // A copy would put the previous handler back a second time, possibly while a later guard still
    // needs its own.
    XErrorsIgnored(const XErrorsIgnored&) = delete;
    XErrorsIgnored& operator=(const XErrorsIgnored&) = delete;

  private:
    // Xlib ignores the value; what matters is that the handler returns instead of exiting.
    static int ignore(Display*, XErrorEvent*) { return 0; }
    Display* display_;
    XErrorHandler previous_;
};

// The _NET_WM_PID of window, or -1.
long windowPid(Display* display, ::Window window) {
    // True means look up only: if no client has ever made this atom, no window can carry the
    // property, and None comes back.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return -1;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    // Reads one 32-bit item from offset 0 and leaves the property in place (False). A missing
    // property or one of another type still gives Success, but with no items, so pid stays -1.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &remaining, &data) == Success &&
        data != nullptr) {
        // Xlib hands out format 32 data as an array of longs, even where a long has 64 bits, hence
        // the cast to unsigned long rather than to a 32-bit type.
        if (format == 32 && items == 1)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

}  // namespace

int requestCloseOfWindowsTitled(const std::string& title, long pid,
                                const std::function<void()>& insideTheWalk) {
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr),
                                                                     XCloseDisplay);
    if (!display) return 0;
    // Must come after display: locals are destroyed in reverse order, and this destructor's XSync
    // needs the connection still open.
    const XErrorsIgnored vanishedWindows(display.get());
    const Atom protocols = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display.get(), "WM_DELETE_WINDOW", False);
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    int asked = 0;
    // A snapshot of the root's direct children. Ids of windows destroyed later stay in the list,
    // and windows created later are not in it. If the query fails, count stays 0 and children
    // null, so the loop and the XFree below are skipped.
    XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children, &count);
    if (insideTheWalk) insideTheWalk();
    for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        // Zero for a window without a name as well as for one that has vanished; there is no
        // string to free in either case.
        if (XFetchName(display.get(), children[i], &name) == 0 || name == nullptr) continue;
        // The title is compared first, so only windows with the right one cost the further request
        // for the pid. A window that names no process gives -1 and cannot match a real pid.
        if (title == name && windowPid(display.get(), children[i]) == pid) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = children[i];
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(deleteWindow);
            event.xclient.data.l[1] = CurrentTime;
            // With an empty event mask the server delivers the event to the client that created
            // the window, whatever events that client selected.
            XSendEvent(display.get(), children[i], False, NoEventMask, &event);
            // Counts requests, not closed windows: the client may decline, and a window that
            // vanishes after the checks above is still counted.
            ++asked;
        }
        XFree(name);
    }
    if (children != nullptr) XFree(children);
    return asked;  // vanishedWindows' XSync sends the requests
}

std::vector<std::pair<long, long>> windowIconSizes(unsigned long window) {
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr),
                                                                     XCloseDisplay);
    std::vector<std::pair<long, long>> sizes;
    if (!display) return sizes;
    const Atom icon = XInternAtom(display.get(), "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so this reads at most 4194304 values, sizes and pixels
    // together.
    if (XGetWindowProperty(display.get(), window, icon, 0, 1 << 22, False, XA_CARDINAL, &type,
                           &format, &items, &remaining, &data) != Success ||
        data == nullptr)
        return sizes;
    // Width, height, then width * height pixels, for each image in turn.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    // Steps from header to header without reading pixels. With a 16x16 and a 32x32 image, items is
    // 258 + 1026 = 1284: at goes 0, 258, 1284 and the loop ends. The + 2 ensures that both width
    // and height are there before they are read; data of another format gives no sizes.
    for (unsigned long at = 0; format == 32 && at + 2 <= items;) {
        const long width = static_cast<long>(values[at]),
                   height = static_cast<long>(values[at + 1]);
        sizes.emplace_back(width, height);
        at += 2 + static_cast<unsigned long>(width * height);
    }
    XFree(data);
    return sizes;
}

namespace {

// The header declares the connection as void* so that it need not include Xlib; this turns it
// back.
Display* displayOf(void* display) { return static_cast<Display*>(display); }

}  // namespace

WindowManagerPing::WindowManagerPing(unsigned long window)
    : display_(XOpenDisplay(nullptr)), window_(window), stamp_(0x5eed) {
    if (display_ == nullptr) throw std::runtime_error("no X server to ping a window on");
    Display* display = displayOf(display_);
    const ::Window root = DefaultRootWindow(display);
    // Notify, not redirect: the answer reaches every client listening for
    // one of the masks it is sent with (Qt's StructureNotify, the standard's
    // SubstructureNotify), and this one must not take the window manager's part.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    // Has to precede the ping: the server handles one connection's requests in order, so even an
    // immediate answer finds this client already listening.
    XEvent ping{};
    ping.xclient.type = ClientMessage;
    ping.xclient.window = window_;
    ping.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    ping.xclient.format = 32;
    ping.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "_NET_WM_PING", False));
    // The client returns this value unchanged, which lets answered() tell the reply to this ping
    // from others.
    ping.xclient.data.l[1] = stamp_;
    ping.xclient.data.l[2] = static_cast<long>(window_);
    XSendEvent(display, window_, False, NoEventMask, &ping);
    // XSendEvent only queues the request in Xlib's buffer; the flush makes the ping leave now and
    // not at some later call.
    XFlush(display);
}

WindowManagerPing::~WindowManagerPing() { XCloseDisplay(displayOf(display_)); }

bool WindowManagerPing::answered() {
    Display* display = displayOf(display_);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom pingAtom = XInternAtom(display, "_NET_WM_PING", False);
    XEvent event;
    // Never blocks. It takes client messages off the queue one by one and leaves other event types
    // there. Messages that do not match are dropped, and a match is used up too, so one answer
    // yields true only once.
    while (XCheckTypedEvent(display, ClientMessage, &event)) {
        const XClientMessageEvent& answer = event.xclient;
        // The window is compared through l[2], since the client sets the event's own window field
        // to the root when it sends the ping back.
        if (answer.message_type == protocols && static_cast<Atom>(answer.data.l[0]) == pingAtom &&
            answer.data.l[1] == stamp_ && static_cast<unsigned long>(answer.data.l[2]) == window_)
            return true;
    }
    return false;
}

using DisplayHandle = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

std::optional<ServerRect> windowOnServer(unsigned long window) {
    const DisplayHandle display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) return std::nullopt;
    const XErrorsIgnored vanishedWindows(display.get());
    ::Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // The x and y from here are relative to the parent, which may be a window manager's frame, so
    // they are replaced below. Only the size and the root are kept.
    if (XGetGeometry(display.get(), window, &root, &x, &y, &width, &height, &border, &depth) == 0)
        return std::nullopt;
    // Maps the window's own origin to the root: a window at 4, 24 inside a frame at 100, 50 gives
    // 104, 74.
    if (XTranslateCoordinates(display.get(), window, root, 0, 0, &x, &y, &child) == 0)
        return std::nullopt;
    return ServerRect{x, y, static_cast<int>(width), static_cast<int>(height)};
}

std::optional<unsigned long> transientFor(unsigned long window) {
    const DisplayHandle display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) return std::nullopt;
    const XErrorsIgnored vanishedWindows(display.get());
    ::Window owner = 0;
    if (XGetTransientForHint(display.get(), window, &owner) == 0) return std::nullopt;
    return static_cast<unsigned long>(owner);
}

void sendPointerEvent(unsigned long window, PointerEvent kind, int x, int y) {
    const DisplayHandle display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) return;
    // Its XSync also means that the server has processed the event by the time this function
    // returns, though the client may not have handled it yet.
    const XErrorsIgnored vanishedWindows(display.get());
    const ::Window root = DefaultRootWindow(display.get());
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    // The event carries the position twice, in the window and on the root, and a client may use
    // either one.
    XTranslateCoordinates(display.get(), window, root, x, y, &rootX, &rootY, &child);
    XEvent event{};
    if (kind == PointerEvent::Drag) {
        event.xmotion = XMotionEvent{.type = MotionNotify,
                                     .serial = 0,
                                     .send_event = True,
                                     .display = display.get(),
                                     .window = window,
                                     .root = root,
                                     .subwindow = 0,
                                     .time = CurrentTime,
                                     .x = x,
                                     .y = y,
                                     .x_root = rootX,
                                     .y_root = rootY,
                                     .state = Button1Mask,
                                     .is_hint = NotifyNormal,
                                     .same_screen = True};
        // Unlike the empty mask used for client messages, this reaches the clients that selected
        // at least one of these masks on the window.
        XSendEvent(display.get(), window, False, PointerMotionMask | ButtonMotionMask, &event);
    } else {
        // In X, state holds the buttons as they were just before the event: none for the press,
        // button 1 for the release.
        const bool press = kind == PointerEvent::Press;
        event.xbutton = XButtonEvent{.type = press ? ButtonPress : ButtonRelease,
                                     .serial = 0,
                                     .send_event = True,
                                     .display = display.get(),
                                     .window = window,
                                     .root = root,
                                     .subwindow = 0,
                                     .time = CurrentTime,
                                     .x = x,
                                     .y = y,
                                     .x_root = rootX,
                                     .y_root = rootY,
                                     .state = press ? 0u : static_cast<unsigned>(Button1Mask),
                                     .button = Button1,
                                     .same_screen = True};
        XSendEvent(display.get(), window, False, press ? ButtonPressMask : ButtonReleaseMask,
                   &event);
    }
}

}  // namespace ratedesk::test
