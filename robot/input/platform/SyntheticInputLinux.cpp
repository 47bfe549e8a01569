// Synthetic input on X11 through the XTest extension.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "robot/input/PlatformInput.h"
#include "robot/input/platform/X11Input.h"

namespace ratedesk {

namespace {

using DisplayHandle = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

// Gives empty text both for an unset variable and for one set to nothing, so openDisplay can treat
// the two alike.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// A given name wins over DISPLAY. The handle owns the connection from the moment it is open, so it
// is closed again if the XTest check throws.
DisplayHandle openDisplay(const std::string& name) {
    const std::string shown = name.empty() ? environment("DISPLAY") : name;
    if (shown.empty()) {
        // WAYLAND_DISPLAY only selects the message; without an X display name both paths throw.
        if (!environment("WAYLAND_DISPLAY").empty())
            throw SyntheticInputError(
                "no synthetic input: this is a Wayland session without an X server (DISPLAY is "
                "not set); the robot types through X11 and needs one");
        throw SyntheticInputError("no synthetic input: no X display (DISPLAY is not set)");
    }
    DisplayHandle display(XOpenDisplay(shown.c_str()), XCloseDisplay);
    if (!display)
        throw SyntheticInputError("no synthetic input: cannot open the X display " + shown);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display.get(), &event, &error, &major, &minor))
        throw SyntheticInputError("no synthetic input: the X display " + shown +
                                  " has no XTEST extension");
    return display;
}

// The keysym of a character: Latin-1 keysyms are the code points, the rest
// lie in the Unicode keysym range.
KeySym characterKeysym(char32_t c) {
    // U+00E9 lies in Latin-1 and stays 0xe9, while U+20AC becomes 0x010020ac.
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff)) return c;
    return 0x01000000 | c;
}

// Sends events over one X connection kept for the object's life. The keyboard map is read once, at
// construction; mappings changed later for lent keycodes are recorded in loans_, not in keymap_.
class X11Input : public SyntheticInput {
  public:
    // If this throws, the destructor does not run, but display_ is already built and still closes
    // the connection. No keycode has been lent by then.
    explicit X11Input(DisplayHandle display) : display_(std::move(display)) {
        Display* d = display_.get();
        XDisplayKeycodes(d, &minKeycode_, &maxKeycode_);
        int perKeycode = 0;
        // Both ends of the keycode range are inclusive, hence the + 1: 8 to 255 makes 248
        // keycodes, each with perKeycode keysyms in a row.
        KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(minKeycode_),
                                          maxKeycode_ - minKeycode_ + 1, &perKeycode);
        if (map == nullptr) throw SyntheticInputError("cannot read the X keyboard mapping");
        keysymsPerKeycode_ = perKeycode;
        keymap_.assign(map, map + (maxKeycode_ - minKeycode_ + 1) * perKeycode);
        XFree(map);
        // A keycode is spare only if every one of its keysyms is NoSymbol. spare_ ends up in
        // ascending order, which lentKeycode uses as its lending order.
        for (int code = minKeycode_; code <= maxKeycode_; ++code) {
            bool empty = true;
            for (const KeySym sym : symsOf(code)) empty = empty && sym == NoSymbol;
            if (empty) spare_.push_back(static_cast<KeyCode>(code));
        }
        // Indexed by the keycode itself, so the entries below minKeycode_ exist but stay false.
        isSpare_.assign(static_cast<std::size_t>(maxKeycode_) + 1, false);
        for (const KeyCode code : spare_) isSpare_[code] = true;
        // Zero when the keyboard has no left Shift; keyFor then offers no shifted keys.
        shift_ = XKeysymToKeycode(d, XK_Shift_L);
    }

    // The spare keycodes lent to characters get their empty mapping back.
    ~X11Input() override {
        std::vector<KeySym> none(static_cast<std::size_t>(keysymsPerKeycode_), NoSymbol);
        for (const Loan& loan : loans_)
            XChangeKeyboardMapping(display_.get(), loan.code, keysymsPerKeycode_, none.data(), 1);
        // Waits until the server has handled the restored mappings. The connection is still open
        // here, because members are destroyed after this body.
        XSync(display_.get(), False);
    }

    ScreenSize screenSize() override {
        const int screen = DefaultScreen(display_.get());
        return {DisplayWidth(display_.get(), screen), DisplayHeight(display_.get(), screen)};
    }

    PixelPosition pointerPosition() override {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(display_.get(), DefaultRootWindow(display_.get()), &root, &child, &rootX,
                      &rootY, &x, &y, &mask);
        // Only the coordinates relative to the root window are used; the child window and the
        // position within it are dropped.
        return {rootX, rootY};
    }

    void clickAt(ScreenPoint point) override {
        const PixelPosition at = wholePixel(point);
        // Queued ahead of the button events on the same connection, so the pointer has moved
        // before the button goes down. The XSync in click() sends all of it.
        XTestFakeMotionEvent(display_.get(), DefaultScreen(display_.get()), at.x, at.y,
                             CurrentTime);
        click();
    }

    void clickHere() override { click(); }

    void press(NamedKey key) override {
        const KeySym sym = key == NamedKey::Up ? XK_Up : XK_Down;
        const KeyCode code = XKeysymToKeycode(display_.get(), sym);
        // Unlike type(), this never borrows a spare keycode: a missing arrow key is an error.
        if (code == 0)
            throw SyntheticInputError("the keyboard has no " + std::string(keyName(key)) + " key");
        tap(code);
        XSync(display_.get(), False);
    }

    void type(std::string_view text) override {
        const std::vector<TextStroke> strokes = textStrokes(text);
        // Every key is found before the first is pressed.
        std::vector<KeyCode> lentToThisText;
        // Looking up all keys first means that running out of spare keycodes throws before
        // anything is typed. It also needs lentToThisText: a keycode already chosen here must not
        // be remapped before its turn to be pressed.
        std::vector<std::pair<KeyCode, bool>> keys;
        for (const TextStroke& stroke : strokes) keys.push_back(keyFor(stroke, lentToThisText));
        for (const auto& [code, shifted] : keys) {
            // Shift is held for one stroke only, so the next stroke starts unshifted.
            if (shifted) XTestFakeKeyEvent(display_.get(), shift_, True, CurrentTime);
            tap(code);
            if (shifted) XTestFakeKeyEvent(display_.get(), shift_, False, CurrentTime);
        }
        XSync(display_.get(), False);
    }

  private:
    // With minKeycode_ 8 and 4 keysyms per keycode, keycode 10 starts at index (10 - 8) * 4 = 8.
    // The span points into keymap_, which must therefore stay unchanged after construction.
    std::span<const KeySym> symsOf(int code) const {
        return std::span(keymap_).subspan(
            static_cast<std::size_t>((code - minKeycode_) * keysymsPerKeycode_),
            static_cast<std::size_t>(keysymsPerKeycode_));
    }

    void click() {
        XTestFakeButtonEvent(display_.get(), 1, True, CurrentTime);
        XTestFakeButtonEvent(display_.get(), 1, False, CurrentTime);
        XSync(display_.get(), False);
    }

    // Only queues the two events; press() and type() call XSync once their whole sequence is
    // queued.
    void tap(KeyCode code) {
        XTestFakeKeyEvent(display_.get(), code, True, CurrentTime);
        XTestFakeKeyEvent(display_.get(), code, False, CurrentTime);
    }

    // The key of a stroke and whether it needs Shift: the layout's own key
    // on its first two levels of the first group, else a spare keycode lent
    // to the character.
    std::pair<KeyCode, bool> keyFor(const TextStroke& stroke,
                                    std::vector<KeyCode>& lentToThisText) {
        KeySym wanted = NoSymbol;
        if (const auto* key = std::get_if<StrokeKey>(&stroke))
            wanted = *key == StrokeKey::Return ? XK_Return : XK_Tab;
        else
            wanted = characterKeysym(std::get<char32_t>(stroke));

        // The lowest matching keycode wins, even if it needs Shift and a higher one would not.
        for (int code = minKeycode_; code <= maxKeycode_; ++code) {
            // keymap_ still shows a lent keycode as empty, so loans are looked up in lentKeycode
            // instead.
            if (isSpare_[static_cast<std::size_t>(code)]) continue;
            const std::span<const KeySym> syms = symsOf(code);
            const KeySym plain = syms.empty() ? NoSymbol : syms[0];
            KeySym shifted = syms.size() > 1 ? syms[1] : NoSymbol;
            if (shifted == NoSymbol && plain != NoSymbol) {
                // A lone letter keysym: Shift gives its upper case.
                KeySym lower = NoSymbol, upper = NoSymbol;
                // A key listing only XK_a gets XK_A as its shifted symbol. A digit has no other
                // case, so its shifted symbol stays NoSymbol.
                XConvertCase(plain, &lower, &upper);
                if (upper != plain) shifted = upper;
            }
            if (plain == wanted) return {static_cast<KeyCode>(code), false};
            if (shifted == wanted && shift_ != 0) return {static_cast<KeyCode>(code), true};
        }
        // No Shift is needed, since a lent keycode carries the character on all its levels.
        return {lentKeycode(wanted, lentToThisText), false};
    }

    // A lent keycode keeps its character as long as it can: a target reads
    // the mapping only when it handles the key event, which may be well
    // after we sent it. When every spare keycode is lent, the one lent
    // longest ago to an earlier text gets the new character.
    KeyCode lentKeycode(KeySym sym, std::vector<KeyCode>& lentToThisText) {
        // Marks the keycode as used by the current text, once, which protects it from being taken
        // over below.
        const auto lend = [&](KeyCode code) {
            if (std::find(lentToThisText.begin(), lentToThisText.end(), code) ==
                lentToThisText.end())
                lentToThisText.push_back(code);
            return code;
        };
        // Reuse leaves the loan's place in loans_ as it was: age counts from when the character
        // was lent, not from its last use.
        for (const Loan& loan : loans_)
            if (loan.sym == sym) return lend(loan.code);

        KeyCode code = 0;
        // A loan is removed only to be replaced at once, so loans_ covers exactly the first
        // loans_.size() spare keycodes. With two loans, spare_[2] is the next free one.
        if (loans_.size() < spare_.size()) {
            code = spare_[loans_.size()];
        } else {
            // With two spares lent to A and then B, a new text needing B and C keeps B and gives
            // A's keycode to C.
            const auto oldest = std::find_if(loans_.begin(), loans_.end(), [&](const Loan& loan) {
                return std::find(lentToThisText.begin(), lentToThisText.end(), loan.code) ==
                       lentToThisText.end();
            });
            // Reached when this text already uses every spare keycode, and also when the keyboard
            // has none.
            if (oldest == loans_.end()) {
                char name[24];
                std::snprintf(name, sizeof name, "0x%lx", static_cast<unsigned long>(sym));
                throw SyntheticInputError(
                    "cannot type the character of keysym " + std::string(name) +
                    ": the text needs more characters outside the keyboard layout than there are "
                    "spare keycodes (" +
                    std::to_string(spare_.size()) + ")");
            }
            // Copied first, because erase invalidates the iterator.
            code = oldest->code;
            loans_.erase(oldest);
        }
        // Filling every level with the same keysym makes the result independent of the modifiers
        // and group in force.
        std::vector<KeySym> syms(static_cast<std::size_t>(keysymsPerKeycode_), sym);
        XChangeKeyboardMapping(display_.get(), code, keysymsPerKeycode_, syms.data(), 1);
        XSync(display_.get(), False);
        loans_.push_back({code, sym});
        return lend(code);
    }

    struct Loan {
        KeyCode code;
        KeySym sym;
    };

    DisplayHandle display_;
    int minKeycode_ = 0;
    int maxKeycode_ = 0;
    int keysymsPerKeycode_ = 0;
    // Keysyms as read at construction, keysymsPerKeycode_ for each keycode from minKeycode_ on;
    // read through symsOf.
    std::vector<KeySym> keymap_;
    std::vector<KeyCode> spare_;
    std::vector<bool> isSpare_;  // by keycode
    std::vector<Loan> loans_;    // oldest first
    KeyCode shift_ = 0;
};

}  // namespace

std::unique_ptr<SyntheticInput> openX11Input(const std::string& displayName) {
    return std::make_unique<X11Input>(openDisplay(displayName));
}

std::unique_ptr<SyntheticInput> openPlatformInput() { return openX11Input(); }

}  // namespace ratedesk
