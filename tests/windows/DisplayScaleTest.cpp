// Under wine on an X server of 1920 x 1080, with Qt's windows platform and
// the display scaled as Windows keeps it (LogPixels in HKCU\Control
// Panel\Desktop, set by display_scale_test.sh and named to the program in
// RATEDESK_TEST_LOGPIXELS): the windows scale by the display's own factor,
// every text of the forms and the boxes shows whole, the windows lie on the
// screen, and the checker goes to the robot's points in the screen's own
// pixels. With --screenshots FOLDER it saves the windows instead.
// winsock2.h before windows.h, as curl (through the test helpers) needs it;
// after windows.h gtest and Qt, which include their own parts of it.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/forms/DisplayScaling.h"
#include "app/gui/CoordinateChecker.h"
#include "app/gui/PhysicalPixels.h"
#include "app/gui/QtDialogs.h"
#include "app/gui/RobotRunScope.h"
#include "app/gui/Window.h"
#include "app/login/UI.h"
#include "dialogs/Boxes.h"
#include "robot/feeding/RateFeedingRobot.h"
#include "tests/app/gui/ProgramWindows.h"
#include "tests/app/gui/WindowTest.h"
#include "tests/support/TextFit.h"

namespace ratedesk {
namespace {

constexpr QRect kDesk(1020, 100, 341, 501);  // where the windows are made to start

// 96 is 100 %.
int logPixels() {
    const char* set = std::getenv("RATEDESK_TEST_LOGPIXELS");
    return set == nullptr ? 96 : std::atoi(set);
}

double scale() { return logPixels() / 96.0; }

// The window's frame as Windows has it, in the screen's pixels.
RECT nativeFrame(QWidget& window) {
    RECT frame{};
    GetWindowRect(reinterpret_cast<HWND>(window.winId()), &frame);
    return frame;
}

class DisplayScale : public test::WindowTest {
  protected:
    LoginEnvironment login = test::idleGateEnvironment(*log);

    // The gate, and the main window in each of its states (home, the
    // tools, the converters).
    std::vector<std::pair<std::string, std::function<std::unique_ptr<QWidget>()>>> windows() {
        const auto mainWindow = [this](std::vector<const char*> pressed) {
            return [this, pressed] {
                auto window = std::make_unique<Window>(env);
                window->show();
                for (const char* name : pressed) window->findChild<QAbstractButton*>(name)->click();
                return std::unique_ptr<QWidget>(std::move(window));
            };
        };
        return {{"gate", [this] { return std::make_unique<UI>(login); }},
                {"main window", mainWindow({})},
                {"main window with its tools", mainWindow({"pushButton"})},
                {"main window with the converters", mainWindow({"pushButton", "Bexcel"})}};
    }
};

TEST_F(DisplayScale, TheScreenIsScaledByTheDisplaysOwnFactor) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_DOUBLE_EQ(screen->devicePixelRatio(), scale());
    EXPECT_EQ(physicalScreenSize(), (ScreenSize{1920, 1080}));
    EXPECT_EQ(screen->geometry().size(), QSize(static_cast<int>(std::lround(1920 / scale())),
                                               static_cast<int>(std::lround(1080 / scale()))));
}

TEST_F(DisplayScale, TheWindowsGrowWithTheDisplayAndLieOnTheScreen) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto& [what, make] : windows()) {
        SCOPED_TRACE(what);
        const std::unique_ptr<QWidget> window = make();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const RECT frame = nativeFrame(*window);
        EXPECT_EQ(frame.right - frame.left, std::lround(341 * scale()));
        EXPECT_EQ(frame.bottom - frame.top, std::lround(501 * scale()));
        EXPECT_TRUE(available.contains(window->frameGeometry())) << available.width();
        if (available.contains(kDesk)) {
            EXPECT_EQ(window->pos(), kDesk.topLeft());
        } else {
            // Moved no further than onto the screen: against its edges.
            EXPECT_EQ(window->pos(),
                      QPoint(std::min(kDesk.x(), available.right() + 1 - kDesk.width()),
                             std::min(kDesk.y(), available.bottom() + 1 - kDesk.height())));
        }
    }
}

TEST_F(DisplayScale, EveryTextOfTheFormsShowsWhole) {
    for (const auto& [what, make] : windows()) {
        SCOPED_TRACE(what);
        const std::unique_ptr<QWidget> window = make();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_EQ(test::cutTexts(*window), std::vector<std::string>{});
    }
}

TEST_F(DisplayScale, EveryTextOfTheBoxesShowsWhole) {
    QtDialogs qtDialogs;
    const std::unique_ptr<OwnerWindow> owner = qtDialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::vector<std::pair<std::string, std::function<void()>>> boxes = {
        {"job failure",
         [&] {
             qtDialogs.showDetailedBox(BoxKind::Error, kErrorBoxTitle, kErrorBoxText,
                                       "the sheet has no end marker");
         }},
        {"batch summary",
         [&] {
             qtDialogs.showDetailedBox(BoxKind::Information, kStatusBoxTitle,
                                       "5 sheets converted, 1 failed", "a.xlsx: hyundai, 3 lines");
         }},
        {"completion",
         [&] { owner->showBox(BoxKind::Information, kStatusBoxTitle, kCompletedText); }},
        {"import check",
         [&] {
             owner->showDetailedBox(BoxKind::Warning, "Import Check",
                                    "3 rows would be refused by the import", "Filled!A4: error");
         }},
    };
    for (const auto& [what, show] : boxes) {
        SCOPED_TRACE(what);
        std::vector<std::string> cut{"not shown"};
        test::ModalWatcher watcher([&](QWidget& box) {
            if (!QTest::qWaitForWindowExposed(&box)) return;
            cut = test::cutTexts(box);
            box.close();
        });
        show();
        EXPECT_EQ(cut, std::vector<std::string>{});
    }
}

// The checker's places are pixels of the screen the robot clicks on, at
// every scale: (728, 354), then point 3 and point 4 of 1920 x 1080.
TEST_F(DisplayScale, TheCheckerGoesToTheRobotsPointsInTheScreensPixels) {
    const ScreenSize screen = physicalScreenSize();
    ASSERT_EQ(screen, (ScreenSize{1920, 1080}));
    CoordinateChecker checker(screen);
    checker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&checker));
    const auto at = [&checker] {
        const RECT frame = nativeFrame(checker);
        return PixelPosition{frame.left, frame.top};
    };
    EXPECT_EQ(at(), (PixelPosition{728, 354}));
    const PixelPosition point3 = wholePixel(scaledPoint(kPoint3, screen));
    const PixelPosition point4 = wholePixel(scaledPoint(kPoint4, screen));
    ASSERT_EQ(point3, (PixelPosition{84, 403}));
    ASSERT_EQ(point4, (PixelPosition{1023, 513}));
    for (const PixelPosition expected : {point3, point4, point3}) {
        checker.myclick();
        QApplication::processEvents();
        EXPECT_EQ(at(), expected);
    }
}

// While the robot types, the main window keeps clear of its points, which
// are the screen's pixels, not Qt's logical ones (at 125 % the window's
// place covers (1023, 513) in logical pixels, not on the screen).
TEST_F(DisplayScale, WhileTheRobotRunsTheMainWindowLiesUnderNeitherPointOnTheScreen) {
    Window window(env);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint home = window.pos();
    const ScreenSize screen = physicalScreenSize();
    const ScreenPoint point3 = scaledPoint(kPoint3, screen);
    const ScreenPoint point4 = scaledPoint(kPoint4, screen);
    RobotRunScope scope(window, window);
    scope.starting(point3, point4);
    QApplication::processEvents();
    const RECT frame = nativeFrame(window);
    for (const ScreenPoint point : {point3, point4}) {
        const PixelPosition at = wholePixel(point);
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        EXPECT_FALSE(at.x >= frame.left && at.x < frame.right && at.y >= frame.top &&
                     at.y < frame.bottom);
    }
    scope.ended();
    EXPECT_EQ(window.pos(), home);
}

// The pictures of docs/: the gate, the main window and a box.
int saveScreenshots(const std::filesystem::path& folder) {
    test::WorkingFolder forms;
    const std::unique_ptr<JobLog> log = forms.journalOnlyLog();
    test::ScriptedDialogs dialogs;
    JobEnvironment jobs = test::windowJobEnvironment(*log, dialogs);
    bool saved = true;
    // Drawn by Qt at the screen's pixels, as the window shows (a grab of the
    // screen misses the frameless windows, which Windows composes apart).
    const auto save = [&](QWidget& window, const char* name) {
        if (!QTest::qWaitForWindowExposed(&window)) {
            std::cerr << name << ": the window was not shown\n";
            saved = false;
            return;
        }
        QApplication::processEvents();
        const QPixmap shot = window.grab();
        const std::filesystem::path file = folder / name;
        if (!shot.save(QString::fromStdString(file.string()), "PNG")) {
            std::cerr << "cannot write " << file << '\n';
            saved = false;
        }
    };
    LoginEnvironment login{.authBaseUrl = "",
                           .log = *log,
                           .machineId = [] { return std::string("0x1"); },
                           .timestampNow = [] { return std::string(); }};
    {
        UI gate(login);
        gate.show();
        QTest::keyClicks(gate.findChild<QWidget*>("email"), "ann.lee@example.com");
        QTest::keyClicks(gate.findChild<QWidget*>("password"), "secret");
        save(gate, "wine-150-login-window.png");
    }
    {
        Window window(jobs);
        window.show();
        window.findChild<QAbstractButton*>("pushButton")->click();
        window.findChild<QAbstractButton*>("Bexcel")->click();
        save(window, "wine-150-main-window.png");
    }
    {
        QtDialogs qtDialogs;
        test::ModalWatcher watcher([&](QWidget& box) {
            save(box, "wine-150-error-box.png");
            box.close();
        });
        qtDialogs.showDetailedBox(BoxKind::Error, kErrorBoxTitle, kErrorBoxText,
                                  "the sheet has no end marker");
    }
    return saved ? 0 : 1;
}

}  // namespace
}  // namespace ratedesk

int main(int argc, char** argv) {
    ratedesk::enableDisplayScaling();
    if (argc == 3 && std::string(argv[1]) == "--screenshots") {
        const std::filesystem::path folder = std::filesystem::absolute(argv[2]);
        QApplication application(argc, argv);
        return ratedesk::saveScreenshots(folder);
    }
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
