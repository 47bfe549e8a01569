// Synthetic input on Windows through SendInput.

#include <windows.h>

#include <string>
#include <vector>

#include "robot/input/PlatformInput.h"

namespace ratedesk {

namespace {

// Passes the whole sequence in one SendInput call, so other input cannot get in between its
// events. An empty sequence returns without a call.
void send(std::vector<INPUT>& inputs) {
    if (inputs.empty()) return;
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // Fewer events than given: another desktop or a window of higher
    // integrity holds the input.
    if (sent != inputs.size())
        throw SyntheticInputError("Windows refused the synthetic input (error " +
                                  std::to_string(GetLastError()) + ")");
}

// Carries no movement flag or coordinates, so the button acts wherever the pointer is at that
// moment.
INPUT mouseButton(DWORD flag) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    return input;
}

INPUT virtualKey(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    // The extended flag marks the separate arrow keys; without it the same codes stand for the
    // arrows on the numeric keypad. Return and Tab go without it.
    input.ki.dwFlags =
        (key == VK_UP || key == VK_DOWN ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

// KEYEVENTF_UNICODE takes the UTF-16 unit in wScan and needs wVk to be zero, which the value
// initialisation ensures.
INPUT unicodeUnit(wchar_t unit, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

class WindowsInput : public SyntheticInput {
  public:
    ScreenSize screenSize() override {
        // These metrics cover the primary monitor only.
        return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }

    PixelPosition pointerPosition() override {
        POINT at{};
        if (!GetCursorPos(&at))
            throw SyntheticInputError("cannot read the pointer position (error " +
                                      std::to_string(GetLastError()) + ")");
        return {at.x, at.y};
    }

    void clickAt(ScreenPoint point) override {
        const PixelPosition at = wholePixel(point);
        // The pointer must move first, because the click events hold no position. If the move
        // fails, the throw prevents a click at the old place.
        if (!SetCursorPos(at.x, at.y))
            throw SyntheticInputError("cannot move the pointer (error " +
                                      std::to_string(GetLastError()) + ")");
        clickHere();
    }

    void clickHere() override {
        std::vector<INPUT> inputs{mouseButton(MOUSEEVENTF_LEFTDOWN),
                                  mouseButton(MOUSEEVENTF_LEFTUP)};
        send(inputs);
    }

    void press(NamedKey key) override {
        const WORD code = key == NamedKey::Up ? VK_UP : VK_DOWN;
        std::vector<INPUT> inputs{virtualKey(code, false), virtualKey(code, true)};
        send(inputs);
    }

    // Characters go as Unicode key events, whatever the keyboard layout.
    void type(std::string_view text) override {
        // Events for the whole text are gathered first and sent together at the end, so an
        // exception from textStrokes leaves nothing typed.
        std::vector<INPUT> inputs;
        for (const TextStroke& stroke : textStrokes(text)) {
            if (const auto* key = std::get_if<StrokeKey>(&stroke)) {
                const WORD code = *key == StrokeKey::Return ? VK_RETURN : VK_TAB;
                inputs.push_back(virtualKey(code, false));
                inputs.push_back(virtualKey(code, true));
                continue;
            }
            const char32_t c = std::get<char32_t>(stroke);
            std::vector<wchar_t> units;
            if (c < 0x10000) {
                units.push_back(static_cast<wchar_t>(c));
            } else {
                // Beyond U+FFFF a character becomes a surrogate pair. U+1F600 less 0x10000 is
                // 0xf600: its upper bits 0x3d give 0xd83d, its lower ten bits 0x200 give 0xde00.
                units.push_back(static_cast<wchar_t>(0xd800 + ((c - 0x10000) >> 10)));
                units.push_back(static_cast<wchar_t>(0xdc00 + ((c - 0x10000) & 0x3ff)));
            }
            // Each unit gets its own press and release, so a surrogate pair makes four events,
            // high half first.
            for (const wchar_t unit : units) {
                inputs.push_back(unicodeUnit(unit, false));
                inputs.push_back(unicodeUnit(unit, true));
            }
        }
        send(inputs);
    }
};

}  // namespace

std::unique_ptr<SyntheticInput> openPlatformInput() { return std::make_unique<WindowsInput>(); }

}  // namespace ratedesk
