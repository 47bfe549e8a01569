// The windows as the X server has them: out from under the robot's points
// while it runs, and moved by their header under a dragging pointer (the
// server's own button and motion events, sent to the window).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/Window.h"
#include "app/login/UI.h"
#include "robot/feeding/RateFeedingRobot.h"
#include "robot/input/RecordingInput.h"
#include "tests/app/gui/WindowTest.h"
#include "tests/app/gui/XWindows.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/WindowWait.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;

// What the robot's clicks met on the screen.
struct ClickSeen {
    ScreenPoint point;
    bool onTheWindow = false;      // the window lay under it
    bool lineOnTheScreen = false;  // the progress line was in sight
};

// What the X server is asked about at each click, taken on the GUI thread
// before the run (the robot clicks from its worker).
struct Watched {
    unsigned long window = 0;
    QRect line;  // the progress line, in the window
    QRect available;
};

// Acts as the recording input, and at every click asks the X server where
// the window is.
class WatchingInput : public RecordingInput {
  public:
    WatchingInput(ScreenSize screen, std::vector<RobotAction>& actions, Watched watched,
                  std::vector<ClickSeen>& seen)
        : RecordingInput(screen, actions), watched_(watched), seen_(seen) {}

    void clickAt(ScreenPoint point) override {
        const PixelPosition at = wholePixel(point);
        const auto onServer = test::windowOnServer(watched_.window);
        ClickSeen click{point, !onServer || onServer->contains(at.x, at.y), false};
        if (onServer)
            click.lineOnTheScreen =
                watched_.available.contains(watched_.line.translated(onServer->x, onServer->y));
        seen_.push_back(click);
        RecordingInput::clickAt(point);
    }

  private:
    Watched watched_;
    std::vector<ClickSeen>& seen_;
};

class OnScreen : public test::WindowTest {
  protected:
    static QPoint placeOnServer(const QWidget& window) {
        const auto rect = test::windowOnServer(window.winId());
        return rect ? QPoint(rect->x, rect->y) : QPoint(-1, -1);
    }
};

TEST_F(OnScreen, WhileTheRobotRunsTheWindowLiesUnderNeitherPointAndComesBackAfter) {
    struct Case {
        const char* what;
        const char* sheet;
        std::optional<std::size_t> cornerAfter;  // actions before the pointer goes there
        const char* lastBox;
    };
    const Case cases[] = {
        {"the run completes", "three_rows.xlsx", std::nullopt,
         "box information Process Status: Process Completed"},
        {"a person stops it in the corner", "three_rows.xlsx", 12,
         "job box error Error: Invalid Excel File"},
        {"a header value is missing", "two_rows.xlsx", std::nullopt,
         "job box error Error: Invalid Excel File"},
    };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const ScreenSize size{screen.width(), screen.height()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RobotAction> plan;
        std::vector<ClickSeen> clicks;
        test::ScriptedDialogs own;
        own.answerFile((fs::path(RATEDESK_FIXTURES_DIR) / "robot" / c.sheet).string());
        JobEnvironment ownEnv{*log, own, env.machineId, env.now};
        Watched watched;
        RobotEnvironment robot(
            [&]() -> std::unique_ptr<SyntheticInput> {
                auto input = std::make_unique<WatchingInput>(size, plan, watched, clicks);
                if (c.cornerAfter) input->movePointerAfter(*c.cornerAfter, {0, 0});
                return input;
            },
            [](RobotEnvironment::Seconds) {});
        Window window(ownEnv, std::move(robot));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::windowWaitMs));
        const QLabel& line = window.workLine().label();
        watched = {window.winId(), QRect(line.mapTo(&window, QPoint(0, 0)), line.size()),
                   window.screen()->availableGeometry()};
        const QPoint home = placeOnServer(window);
        ASSERT_EQ(home, QPoint(1020, 100));
        // Where the robot clicks on this screen lies in the window at its place.
        const PixelPosition point4 = wholePixel(scaledPoint(kPoint4, size));
        ASSERT_TRUE(QRect(home, window.size()).contains(point4.x, point4.y))
            << "a screen of " << size.width << "x" << size.height;

        QTest::mouseClick(window.findChild<QAbstractButton*>("pushButton"), Qt::LeftButton);
        QTest::mouseClick(window.findChild<QAbstractButton*>("Bcargo"), Qt::LeftButton);
        test::untilIdle(window);

        ASSERT_FALSE(clicks.empty());
        for (const ClickSeen& click : clicks) {
            SCOPED_TRACE(std::to_string(click.point.x) + "," + std::to_string(click.point.y));
            EXPECT_FALSE(click.onTheWindow);
            EXPECT_TRUE(click.lineOnTheScreen);
        }
        EXPECT_EQ(own.transcript().back(), c.lastBox);
        EXPECT_EQ(placeOnServer(window), home);
        EXPECT_EQ(window.pos(), home);
    }
}

// Presses, moves and releases of the left button, as the X server sends
// them, seen by the window they are aimed at.
class PointerEvents : public QObject {
  public:
    explicit PointerEvents(QWidget& window) { window.installEventFilter(this); }
    int seen() const { return seen_; }
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
            type == QEvent::MouseButtonRelease)
            ++seen_;
        return false;
    }

  private:
    int seen_ = 0;
};

// Drags the window's header by (30, 20) in two steps from at (in the
// window), each event waited for until the window has it.
QPoint dragHeader(QWidget& window, QPoint at) {
    const QPoint start = window.pos();
    PointerEvents events(window);
    const auto send = [&](test::PointerEvent event, QPoint by) {
        const int before = events.seen();
        // Where the pointer is now, in the window as it now stands.
        const QPoint inWindow = start + at + by - window.pos();
        test::sendPointerEvent(window.winId(), event, inWindow.x(), inWindow.y());
        EXPECT_TRUE(QTest::qWaitFor([&] { return events.seen() > before; }, 30000));
    };
    send(test::PointerEvent::Press, {0, 0});
    send(test::PointerEvent::Drag, {10, 5});
    send(test::PointerEvent::Drag, {30, 20});
    send(test::PointerEvent::Release, {30, 20});
    // The X server has the window where Qt put it.
    const auto onServer = [&] {
        const auto rect = test::windowOnServer(window.winId());
        return rect ? QPoint(rect->x, rect->y) : QPoint(-1, -1);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return onServer() == window.pos(); }, 30000));
    return window.pos() - start;
}

TEST_F(OnScreen, TheGateAndTheMainWindowMoveWhenTheirHeaderIsDragged) {
    test::FakeAuth auth;
    LoginEnvironment login{.authBaseUrl = auth.baseUrl(),
                           .log = *log,
                           .machineId = [] { return std::string("0x1"); },
                           .timestampNow = [] { return std::string("now"); }};
    UI gate(login);
    Window window(env);
    struct Case {
        const char* what;
        QWidget* window;
        QPoint at;
    };
    const Case cases[] = {
        {"the gate, above its title", &gate, {120, 8}},
        {"the gate, on its title", &gate, {60, 28}},
        {"the gate, beside its close button", &gate, {250, 30}},
        {"the main window, above its title", &window, {120, 8}},
        {"the main window, on its title", &window, {60, 28}},
        {"the main window, on its subtitle", &window, {60, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.window, test::windowWaitMs));
        c.window->raise();
        EXPECT_EQ(dragHeader(*c.window, c.at), QPoint(30, 20));
        c.window->hide();
    }
}

}  // namespace
}  // namespace ratedesk
