// Under wine on an X server, with Qt's windows platform: every dialog and box
// a tool shows is owned by the program's main window (GetWindow(GW_OWNER):
// no taskbar button of its own, kept above the window), opens over it and
// is the active window. The file dialogs are Windows' own; the fault they
// show is a question asked while another program has the focus, as when
// the user clicks elsewhere while the rate difference finder converts its
// first sheet: a dialog whose parent has no native window gets whichever
// window has the focus as its owner, then none.
// winsock2.h before windows.h, as curl (through the test helpers) needs it;
// after windows.h gtest and Qt, which include their own parts of it.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/gui/QtDialogs.h"
#include "app/gui/Window.h"
#include "tests/app/gui/WindowTest.h"
#include "tests/support/GuiTestSupport.h"

namespace ratedesk {
namespace {

// A window of another program, as far as Qt knows: a plain Win32 one.
class ForeignWindow {
  public:
    ForeignWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"RatedeskForeignWindow";
        RegisterClassW(&windowClass);
        hwnd_ = CreateWindowExW(0, windowClass.lpszClassName, L"Another program",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    }
    ~ForeignWindow() { DestroyWindow(hwnd_); }
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    // Takes the focus from the program's windows.
    void activate() {
        SetForegroundWindow(hwnd_);
        QCoreApplication::processEvents();  // Qt hears of its window's deactivation
    }
    HWND hwnd() const { return hwnd_; }

  private:
    HWND hwnd_ = nullptr;
};

// What Windows has for a shown dialog.
struct Seen {
    std::string what;
    HWND dialog = nullptr;
    HWND owner = nullptr;
    RECT rect{};
    bool appWindow = false;
    bool active = false;
};

Seen seenOf(std::string what, HWND dialog) {
    Seen seen{.what = std::move(what), .dialog = dialog, .owner = GetWindow(dialog, GW_OWNER)};
    GetWindowRect(dialog, &seen.rect);
    seen.appWindow = (GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
    seen.active = GetForegroundWindow() == dialog;
    return seen;
}

struct TitledWindow {
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK findTitled(HWND hwnd, LPARAM param) {
    auto& wanted = *reinterpret_cast<TitledWindow*>(param);
    wchar_t title[256] = {};
    GetWindowTextW(hwnd, title, 256);
    if (!IsWindowVisible(hwnd) || wanted.title != title) return TRUE;
    wanted.found = hwnd;
    return FALSE;
}

// Windows' own file dialog titled title, once it is shown on this thread
// (it runs its own modal loop, in which Qt's timers go on), is looked at
// and cancelled.
class NativeDialogWatcher {
  public:
    NativeDialogWatcher(const std::string& title, std::function<void(HWND)> look)
        : look_(std::move(look)) {
        wanted_.title.assign(title.begin(), title.end());
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            wanted_.found = nullptr;
            EnumThreadWindows(GetCurrentThreadId(), findTitled, reinterpret_cast<LPARAM>(&wanted_));
            if (wanted_.found == nullptr) return;
            timer_.stop();
            look_(wanted_.found);
            PostMessageW(wanted_.found, WM_COMMAND, IDCANCEL, 0);
        });
        timer_.start(20);
    }

  private:
    std::function<void(HWND)> look_;
    TitledWindow wanted_;
    QTimer timer_;
};

class DialogOwners : public test::WindowTest {
  protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Owned by the main window, over it (centred on it and moved inside the
    // screen, so that it covers its middle), and active.
    void expectOwnedByTheWindow(const Seen& seen) {
        SCOPED_TRACE(seen.what);
        const auto main = reinterpret_cast<HWND>(window.winId());
        ASSERT_NE(seen.dialog, nullptr);
        EXPECT_EQ(seen.owner, main);
        EXPECT_FALSE(seen.appWindow);
        RECT mainRect{};
        GetWindowRect(main, &mainRect);
        const POINT middle{(mainRect.left + mainRect.right) / 2,
                           (mainRect.top + mainRect.bottom) / 2};
        EXPECT_TRUE(PtInRect(&seen.rect, middle))
            << "the dialog at " << seen.rect.left << "," << seen.rect.top << "-" << seen.rect.right
            << "," << seen.rect.bottom << " is not over the window at " << mainRect.left << ","
            << mainRect.top << "-" << mainRect.right << "," << mainRect.bottom;
        EXPECT_TRUE(seen.active);
    }

    QtDialogs qtDialogs;
    JobEnvironment qtEnv = environmentFor(*log, qtDialogs);
    Window window{qtEnv};
    ForeignWindow elsewhere;
};

// The rate difference finder's two questions, each asked while another
// program has the focus, the second while the first one's owner lives.
TEST_F(DialogOwners, TheFileDialogsBelongToTheWindowWhereverTheFocusIs) {
    const std::unique_ptr<OwnerWindow> first = qtDialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::unique_ptr<OwnerWindow> second = qtDialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::vector<std::pair<std::string, OwnerWindow*>> asked = {
        {"Select Old Excel File", first.get()}, {"Select New Excel File", second.get()}};
    for (const auto& [title, owner] : asked) {
        elsewhere.activate();
        ASSERT_EQ(GetForegroundWindow(), elsewhere.hwnd());
        Seen seen;
        NativeDialogWatcher watcher(
            title, [&, title = title](HWND dialog) { seen = seenOf(title, dialog); });
        EXPECT_EQ(owner->askOpenFile({.title = title,
                                      .filters = {{"excel files", "*.xls"}},
                                      .startFolder = folder.path().string()}),
                  "");
        expectOwnedByTheWindow(seen);
    }
}

TEST_F(DialogOwners, TheToolsBoxesAndTheJobRunsBoxesBelongToTheWindow) {
    const std::unique_ptr<OwnerWindow> owner = qtDialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::vector<std::pair<std::string, std::function<void()>>> shown = {
        {"tool's box", [&] { owner->showBox(BoxKind::Information, "Process Status", "Done"); }},
        {"tool's question",
         [&] { owner->offerChoice("Rate changes", "1 rate changed.", "Show report"); }},
        {"job run's box",
         [&] { qtDialogs.showBox(BoxKind::Error, "Error", "Invalid Excel File"); }},
    };
    for (const auto& [what, show] : shown) {
        elsewhere.activate();
        Seen seen;
        test::ModalWatcher watcher([&, what = what](QWidget& box) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
            seen = seenOf(what, reinterpret_cast<HWND>(box.winId()));
            box.close();
        });
        show();
        expectOwnedByTheWindow(seen);
    }
}

}  // namespace
}  // namespace ratedesk
