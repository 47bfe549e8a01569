// Under wine on an X server, with Qt's windows platform: every window the
// program shows has the program's icon as Windows hands it to the title bar
// and the taskbar button (WM_GETICON), and so does every box.
// winsock2.h before windows.h, as curl (through the test helpers) needs it;
// after windows.h gtest and Qt, which include their own parts of it.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/forms/ProgramIcon.h"
#include "app/gui/QtDialogs.h"
#include "app/gui/Window.h"
#include "tests/app/gui/ProgramWindows.h"
#include "tests/app/gui/WindowTest.h"

namespace ratedesk {
namespace {

// The width of each icon the window hands out (big, small); 0 for none.
std::pair<long, long> iconWidths(QWidget& window) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto hwnd = reinterpret_cast<HWND>(window.winId());
    const auto width = [hwnd](WPARAM which) -> long {
        const auto icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, which, 0));
        ICONINFO info{};
        if (icon == nullptr || !GetIconInfo(icon, &info)) return 0;
        BITMAP bitmap{};
        GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
        if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
        return bitmap.bmWidth;
    };
    return {width(ICON_BIG), width(ICON_SMALL)};
}

// The sizes Windows asks for.
std::pair<long, long> expected() {
    return {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CXSMICON)};
}

class WindowIcons : public test::WindowTest {
  protected:
    void SetUp() override { useProgramIconForEveryWindow(); }
    void TearDown() override { QApplication::setWindowIcon(QIcon()); }
};

TEST_F(WindowIcons, TheGateTheMainWindowAndTheCheckerHaveTheProgramsIcon) {
    LoginEnvironment login = test::idleGateEnvironment(*log);
    for (const auto& [what, make] : test::programWindows(login, env, ScreenSize{1366, 768})) {
        SCOPED_TRACE(what);
        const std::unique_ptr<QWidget> window = make();
        window->show();
        EXPECT_EQ(iconWidths(*window), expected());
    }
}

TEST_F(WindowIcons, EveryBoxHasTheProgramsIcon) {
    QtDialogs qtDialogs;
    const std::unique_ptr<OwnerWindow> owner = qtDialogs.makeOwnerWindow(OwnerPlacement::Centred);
    for (const auto& [what, show] : test::programBoxes(qtDialogs, *owner)) {
        SCOPED_TRACE(what);
        std::pair<long, long> seen;
        test::ModalWatcher watcher([&](QWidget& box) {
            seen = iconWidths(box);
            box.close();
        });
        show();
        EXPECT_EQ(seen, expected());
    }
}

}  // namespace
}  // namespace ratedesk
