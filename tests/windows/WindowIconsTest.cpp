// Under wine on an X server, with Qt's windows platform: every window the
// program shows has the program's icon as Windows hands it to the title bar
// and the taskbar button (WM_GETICON), and so does every box.
#include <windows.h>
// After windows.h: gtest and Qt include their own parts of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/forms/ProgramIcon.h"
#include "app/gui/CoordinateChecker.h"
#include "app/gui/QtDialogs.h"
#include "app/gui/Window.h"
#include "app/login/UI.h"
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
    LoginEnvironment login{
        .authBaseUrl = "http://127.0.0.1:9",
        .log = *log,
        .machineId = [] { return std::string("0x1"); },
        .timestampNow = [] { return std::string("2021-01-01 00:00:00.000000"); }};
    const std::vector<std::pair<std::string, std::function<std::unique_ptr<QWidget>()>>> windows = {
        {"gate", [&] { return std::make_unique<UI>(login); }},
        {"main window", [&] { return std::make_unique<Window>(env); }},
        {"coordinate checker",
         [] {
             return std::make_unique<CoordinateChecker>(ScreenSize{1366, 768});
         }},
    };
    for (const auto& [what, make] : windows) {
        SCOPED_TRACE(what);
        const std::unique_ptr<QWidget> window = make();
        window->show();
        EXPECT_EQ(iconWidths(*window), expected());
    }
}

TEST_F(WindowIcons, EveryBoxHasTheProgramsIcon) {
    QtDialogs qtDialogs;
    const std::unique_ptr<OwnerWindow> owner = qtDialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::vector<std::pair<std::string, std::function<void()>>> boxes = {
        {"job failure", [&] { qtDialogs.showBox(BoxKind::Error, "Error", "Invalid Excel File"); }},
        {"batch summary",
         [&] {
             qtDialogs.showDetailedBox(BoxKind::Information, "Process Status", "1 sheet converted",
                                       "a.xlsx: hyundai, 3 lines");
         }},
        {"tool's box", [&] { owner->showBox(BoxKind::Information, "Process Status", "Done"); }},
        {"import check",
         [&] { owner->showDetailedBox(BoxKind::Warning, "Import Check", "1 row", "A4: error"); }},
    };
    for (const auto& [what, show] : boxes) {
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
