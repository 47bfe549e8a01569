// Synthetic input on Windows through SendInput.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "robot/input/PlatformInput.h"

namespace ratedesk {

namespace {

// The whole list goes out in one call, which keeps other input from slipping between its events.
// An empty list returns at once and counts as no error.
void send(std::vector<INPUT>& inputs) {
    if (inputs.empty()) return;
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // Fewer events than given: another desktop or a window of higher
    // integrity holds the input.
    if (sent != inputs.size())
        throw SyntheticInputError("Windows refused the synthetic input (error " +
                                  std::to_string(GetLastError()) + ")");
}

// Carries no coordinates and no move flag, so the button acts wherever the pointer is at that
// moment.
INPUT mouseButton(DWORD flag) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    return input;
}

// The arrow keys need the extended flag: without it the event stands for the arrows of the numeric
// keypad. Return and Tab go without it.
INPUT virtualKey(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags =
        (key == VK_UP || key == VK_DOWN ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

// wVk stays zero, as KEYEVENTF_UNICODE demands; wScan carries the UTF-16 unit in place of a scan
// code.
INPUT unicodeUnit(wchar_t unit, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

// The RID of a process token's mandatory label; a process that cannot be
// asked counts as above ours (an elevated one keeps its token from us).
unsigned long tokenIntegrity(HANDLE process) {
    // The system level ranks above medium and high, so a target that cannot be read compares as
    // higher than an ordinary program and checkReachable refuses it.
    constexpr unsigned long kUnknown = SECURITY_MANDATORY_SYSTEM_RID;
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return kUnknown;
    DWORD size = 0;
    // This first call has no buffer and fails on purpose: it only fills in the size, hence the
    // ignored result. If size stays 0, the second call is skipped and the level remains kUnknown.
    GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    unsigned long level = kUnknown;
    if (size > 0 && GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) {
        const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
        // The level is the last sub-authority of the label's SID: S-1-16-8192 gives 8192, which is
        // 0x2000, medium. The count is tested first because count - 1 would wrap around at zero.
        const DWORD count = *GetSidSubAuthorityCount(label->Label.Sid);
        if (count > 0) level = *GetSidSubAuthority(label->Label.Sid, count - 1);
    }
    CloseHandle(token);
    return level;
}

// Goes from the pixel to the window there, from the window to its process and from the process to
// its token's level.
IntegrityLevels systemIntegrityLevels(PixelPosition at) {
    IntegrityLevels levels{.own = tokenIntegrity(GetCurrentProcess()), .target = 0};
    const HWND window = WindowFromPoint(POINT{at.x, at.y});
    DWORD processId = 0;
    if (window == nullptr || GetWindowThreadProcessId(window, &processId) == 0) {
        levels.target = levels.own;  // nothing there to refuse the input
        return levels;
    }
    if (processId == GetCurrentProcessId()) {
        levels.target = levels.own;
        return levels;
    }
    // The limited query right is enough to open the token and is granted for more processes than
    // the full one. A process that cannot be opened gets the same level as one whose token cannot
    // be read.
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    levels.target = process != nullptr ? tokenIntegrity(process) : SECURITY_MANDATORY_SYSTEM_RID;
    if (process != nullptr) CloseHandle(process);
    return levels;
}

class WindowsInput : public SyntheticInput {
  public:
    explicit WindowsInput(IntegrityQuery query) : integrity_(std::move(query)) {}

    // SendInput reports success for input that Windows then drops (UIPI):
    // the window's process is asked first.
    void checkReachable(ScreenPoint point) override {
        // Converts the point just as clickAt does, so the window asked about lies at the very
        // pixel that will be clicked.
        const IntegrityLevels levels = integrity_(wholePixel(point));
        // Equal levels pass: 0x2000 against 0x2000 is fine, while a target of 0x3000 against our
        // 0x2000 throws.
        if (levels.target > levels.own)
            throw SyntheticInputError(
                "the window at the robot's first point belongs to a program of a higher integrity "
                "level, which Windows keeps from this program's input: the logistics system runs "
                "as administrator: start ratedesk as administrator too");
    }

    ScreenSize screenSize() override {
        // These two metrics measure the primary monitor only.
        return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }

    PixelPosition pointerPosition() override {
        POINT at{};
        if (!GetCursorPos(&at))
            throw SyntheticInputError("cannot read the pointer position (error " +
                                      std::to_string(GetLastError()) + ")");
        return {at.x, at.y};
    }

    // The pointer has to move first because the click events hold no position. A failed move
    // throws before clickHere, so no click lands at the old place.
    void clickAt(ScreenPoint point) override {
        const PixelPosition at = wholePixel(point);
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
        std::vector<INPUT> inputs;
        // textStrokes goes through the whole text before the loop begins, and the loop only
        // collects events. A character it rejects therefore throws before a single key is sent.
        for (const TextStroke& stroke : textStrokes(text)) {
            if (const auto* key = std::get_if<StrokeKey>(&stroke)) {
                const WORD code = *key == StrokeKey::Return ? VK_RETURN : VK_TAB;
                inputs.push_back(virtualKey(code, false));
                inputs.push_back(virtualKey(code, true));
                continue;
            }
            const char32_t c = std::get<char32_t>(stroke);
            std::vector<wchar_t> units;
            // Characters beyond 16 bits become a surrogate pair. U+1F600 less 0x10000 is 0xF600;
            // its upper bits give 0xD83D and its low ten bits 0xDE00.
            if (c < 0x10000) {
                units.push_back(static_cast<wchar_t>(c));
            } else {
                units.push_back(static_cast<wchar_t>(0xd800 + ((c - 0x10000) >> 10)));
                units.push_back(static_cast<wchar_t>(0xdc00 + ((c - 0x10000) & 0x3ff)));
            }
            // Each unit gets its own press and release, high surrogate before low, so such a
            // character takes four events.
            for (const wchar_t unit : units) {
                inputs.push_back(unicodeUnit(unit, false));
                inputs.push_back(unicodeUnit(unit, true));
            }
        }
        send(inputs);
    }

  private:
    // Asked afresh on each checkReachable, so the answer fits the window lying there at that time.
    IntegrityQuery integrity_;
};

}  // namespace

std::unique_ptr<SyntheticInput> openPlatformInput() {
    return std::make_unique<WindowsInput>(systemIntegrityLevels);
}

// The query must hold a function: an empty one is accepted here and throws std::bad_function_call
// at the first checkReachable.
std::unique_ptr<SyntheticInput> openWindowsInput(IntegrityQuery query) {
    return std::make_unique<WindowsInput>(std::move(query));
}

}  // namespace ratedesk
