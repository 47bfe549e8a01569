// The robot's SendInput backend under wine, into a Win32 window of our own
// covering the screen: what arrives must be the dry run's plan, event for
// event.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "robot/feeding/RateFeedingRobot.h"
#include "robot/input/PlatformInput.h"
#include "tests/app/jobs/FeedingJobRun.h"
#include "tests/robot/feeding/ReceivedInput.h"
#include "tests/support/ScriptedDialogs.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using Lines = test::InputLines;

const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR) / "robot";

// Ends a batch of input: the window has seen everything before it once this
// key arrives, as the system's input queue keeps the order.
constexpr WORD kEndOfInput = VK_F24;

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

// A borderless topmost window over the whole screen, on a thread of its own
// with its message loop, holding the keyboard focus. It lists what arrives
// as "click X Y" (screen position of a left-button press), "up", "down" and
// "type TEXT" for each run of characters.
class InputProbeWindow {
  public:
    InputProbeWindow() {
        thread_ = std::thread([this] { run(); });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return window_ != nullptr || failed_; });
        if (failed_) throw std::runtime_error("the probe window could not be created");
    }
    ~InputProbeWindow() {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    InputProbeWindow(const InputProbeWindow&) = delete;
    InputProbeWindow& operator=(const InputProbeWindow&) = delete;

    // What arrived since the last call. Waits for the end-of-input key it
    // sends itself; gives up after a minute, to end a hang rather than to
    // measure anything.
    Lines received() {
        INPUT keys[2] = {};
        for (INPUT& key : keys) {
            key.type = INPUT_KEYBOARD;
            key.ki.wVk = kEndOfInput;
        }
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        if (SendInput(2, keys, sizeof(INPUT)) != 2) throw std::runtime_error("SendInput refused");
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::minutes(1), [this] { return ended_; }))
            throw std::runtime_error("the end-of-input key never reached the window");
        ended_ = false;
        flushText();
        return std::exchange(events_, {});
    }

  private:
    void run() {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            auto* self = reinterpret_cast<InputProbeWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
            if (self != nullptr && self->handle(m, wp, lp)) return 0;
            if (m == WM_DESTROY) PostQuitMessage(0);
            return DefWindowProcW(w, m, wp, lp);
        };
        windowClass.hInstance = instance;
        windowClass.lpszClassName = L"RatedeskInputProbe";
        RegisterClassW(&windowClass);
        const HWND window =
            CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"Input probe",
                            WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                            GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
        if (window != nullptr) {
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            SetForegroundWindow(window);
            SetFocus(window);
            UpdateWindow(window);
        }
        {
            std::lock_guard lock(mutex_);
            window_ = window;
            failed_ = window == nullptr;
        }
        changed_.notify_all();
        if (window == nullptr) return;
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    bool handle(UINT message, WPARAM wparam, LPARAM lparam) {
        std::lock_guard lock(mutex_);
        switch (message) {
            case WM_LBUTTONDOWN: {
                POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
                ClientToScreen(window_, &at);
                flushText();
                events_.push_back("click " + std::to_string(at.x) + " " + std::to_string(at.y));
                return true;
            }
            case WM_KEYDOWN:
                if (wparam == VK_UP || wparam == VK_DOWN) {
                    flushText();
                    events_.push_back(wparam == VK_UP ? "up" : "down");
                } else if (wparam == kEndOfInput) {
                    ended_ = true;
                    changed_.notify_all();
                }
                return false;
            case WM_CHAR:
                text_.push_back(static_cast<wchar_t>(wparam));
                return true;
            default:
                return false;
        }
    }

    void flushText() {
        if (!text_.empty()) events_.push_back("type " + utf8(std::exchange(text_, {})));
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    HWND window_ = nullptr;
    bool failed_ = false;
    bool ended_ = false;
    std::wstring text_;
    Lines events_;
};

ScreenSize screen() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// The platform's input with the robot's own pauses, as users run it. Under
// wine on an X server the pauses matter: the echo of a pointer warp comes
// back from the X server later and sets wine's pointer where the previous
// click put it, so a click without a pause after the move can land at the
// old point. The pauses give the X server the time the target program
// would need anyway.
RobotEnvironment realInput() { return RobotEnvironment(); }

TEST(SendInputUnderWine, TheWindowReceivesExactlyWhatTheDryRunPlans) {
    const std::string sheet = (kFixtures / "typed_text.xlsx").string();
    const test::DryRun planned = test::dryRun(sheet, screen());
    ASSERT_EQ(planned.result.typedCount, 3);
    const Lines expected = test::planAsReceived(planned.plan);

    InputProbeWindow window;
    RobotEnvironment robot = realInput();
    test::ScriptedDialogs dialogs({sheet});
    EXPECT_EQ(CargoWiseRPA(dialogs, robot).typedCount, 3);

    ASSERT_EQ(expected.size(), 18u + 3 * 6);
    // On this screen (the fixture's Xvfb is 1366x768) the two points are
    // whole pixels already, and the plan is the X11 test's.
    if (screen() == ScreenSize{1366, 768}) {
        EXPECT_EQ(expected,
                  test::feedingLines("click 60 287", "click 728 365", test::kTypedTextValues));
    }
    // With the display scaled (display_scale_test.sh, on 1920 x 1080), the
    // points are still the screen's own pixels, not Windows' scaled ones
    // (1280 x 720 at 150 %).
    if (std::getenv("RATEDESK_TEST_LOGPIXELS") != nullptr) {
        EXPECT_EQ(screen(), (ScreenSize{1920, 1080}));
        EXPECT_EQ(expected,
                  test::feedingLines("click 84 403", "click 1023 513", test::kTypedTextValues));
    }
    EXPECT_EQ(expected[6], "type ORIGIN: Shanghai (CN)");
    EXPECT_EQ(expected.back(), "type € 1.000,50");
    EXPECT_EQ(window.received(), expected);
}

// A person puts the pointer in the corner once A1 is typed: the run ends
// there, with its failure record and box, and nothing more arrives.
TEST(SendInputUnderWine, ThePointerInTheCornerEndsTheRun) {
    InputProbeWindow window;
    RobotEnvironment robot = realInput();
    robot.setProgress([](long long typed, long long) {
        if (typed == 1) SetCursorPos(1, 0);
    });
    test::FeedingJobRun job;

    const JobOutcome outcome = job.run(robot, (kFixtures / "ten_rows.xlsx").string());

    test::expectStoppedInTheCorner(outcome, job.dialogs);
    const Lines received = window.received();
    ASSERT_EQ(received.size(), 7u);
    EXPECT_EQ(received.back(), "type ORIGIN");
    if (screen() == ScreenSize{1366, 768}) {
        EXPECT_EQ(received, test::feedingLines("click 60 287", "click 728 365", {"ORIGIN"}));
    }
}

// Windows drops input into the window of an elevated program without a word:
// the robot asks about the window at its first point, types nothing there
// and fails the job saying what to do.
TEST(SendInputUnderWine, AWindowOfAHigherIntegrityLevelIsRefusedBeforeAnythingIsTyped) {
    InputProbeWindow window;
    std::vector<PixelPosition> asked;
    RobotEnvironment robot(
        [&] {
            return openWindowsInput([&](PixelPosition at) {
                asked.push_back(at);
                return IntegrityLevels{.own = SECURITY_MANDATORY_MEDIUM_RID,
                                       .target = SECURITY_MANDATORY_HIGH_RID};
            });
        },
        [](RobotEnvironment::Seconds) {});
    test::FeedingJobRun job;

    const JobOutcome outcome = job.run(robot, (kFixtures / "ten_rows.xlsx").string());

    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(
        outcome.cause.find(
            "the logistics system runs as administrator: start ratedesk as administrator too"),
        std::string::npos)
        << outcome.cause;
    EXPECT_EQ(outcome.record.at("Status"), "Fail");
    EXPECT_EQ(asked, std::vector<PixelPosition>{wholePixel(scaledPoint(kPoint3, screen()))});
    EXPECT_EQ(window.received(), Lines{});
}

}  // namespace
}  // namespace ratedesk
