// Every window the program shows carries its icon where the desktop reads
// it for the title bar and the task bar: _NET_WM_ICON on the X server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWindow>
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
#include "tests/app/gui/XWindows.h"

namespace ratedesk {
namespace {

using Sizes = std::vector<std::pair<long, long>>;

// The sizes of every image in Ondrel.ico, as the desktop gets them.
Sizes programIconSizes() {
    Sizes sizes;
    for (const QSize& size : loadProgramIcon().availableSizes())
        sizes.emplace_back(size.width(), size.height());
    return sizes;
}

// What the desktop has for a shown window.
Sizes iconOf(QWidget& window) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return test::windowIconSizes(window.winId());
}

// The application's icon as before, once a test is done.
class ApplicationIcon {
  public:
    ApplicationIcon() : before_(QApplication::windowIcon()) {}
    ~ApplicationIcon() { QApplication::setWindowIcon(before_); }
    ApplicationIcon(const ApplicationIcon&) = delete;
    ApplicationIcon& operator=(const ApplicationIcon&) = delete;

  private:
    QIcon before_;
};

class WindowIcons : public test::WindowTest {
  protected:
    ApplicationIcon restored;
};

TEST_F(WindowIcons, TheGateTheMainWindowAndTheCheckerCarryTheProgramsIcon) {
    useProgramIconForEveryWindow();
    const Sizes expected = programIconSizes();
    ASSERT_FALSE(expected.empty());
    LoginEnvironment login = test::idleGateEnvironment(*log);
    for (const auto& [what, make] : test::programWindows(login, env, ScreenSize{1920, 1080})) {
        SCOPED_TRACE(what);
        const std::unique_ptr<QWidget> window = make();
        window->show();
        EXPECT_EQ(iconOf(*window), expected);
    }
}

// The boxes of a job run itself (the "Error" box of a failed job, the
// batch summary) and those of a tool's owner window, as each is shown.
TEST_F(WindowIcons, EveryBoxCarriesTheProgramsIcon) {
    useProgramIconForEveryWindow();
    const Sizes expected = programIconSizes();
    QtDialogs qtDialogs;
    const std::unique_ptr<OwnerWindow> owner = qtDialogs.makeOwnerWindow(OwnerPlacement::Centred);
    for (const auto& [what, show] : test::programBoxes(qtDialogs, *owner)) {
        SCOPED_TRACE(what);
        Sizes seen;
        test::ModalWatcher watcher([&](QWidget& box) {
            seen = iconOf(box);
            box.close();
        });
        show();
        EXPECT_EQ(seen, expected);
    }
}

// The job run's own boxes (a failed job's "Error", the batch summary) belong
// to the program's window, as a tool's boxes do: no taskbar button of their
// own, and the window manager keeps them with it.
TEST_F(WindowIcons, TheJobRunsBoxesAreOwnedByTheProgramsWindow) {
    Window window(env);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtDialogs qtDialogs;
    for (const bool detailed : {false, true}) {
        SCOPED_TRACE(detailed ? "with details" : "plain");
        QWidget* parent = nullptr;
        QWindow* transientParent = nullptr;
        test::ModalWatcher watcher([&](QWidget& box) {
            parent = box.parentWidget();
            transientParent = box.windowHandle()->transientParent();
            box.close();
        });
        if (detailed)
            qtDialogs.showDetailedBox(BoxKind::Information, "Process Status", "1 sheet", "a.xlsx");
        else
            qtDialogs.showBox(BoxKind::Error, "Error", "Invalid Excel File");
        EXPECT_EQ(parent, &window);
        EXPECT_EQ(transientParent, window.windowHandle());
    }
}

}  // namespace
}  // namespace ratedesk
