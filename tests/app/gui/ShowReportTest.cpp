// "Show report" in the window, its tool at work off the GUI thread, the page
// handed to the desktop's launcher (xdg-open, a stand-in on PATH).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/gui/QtDialogs.h"
#include "app/gui/Window.h"
#include "tests/app/gui/WindowTest.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/HyundaiWorkbook.h"
#include "tests/support/Processes.h"
#include "tests/support/ScriptedDialogs.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;

// The scripted dialogs, but pages go to the desktop's launcher.
class DesktopBrowserDialogs : public test::ScriptedDialogs {
  public:
    bool openInBrowser(std::string_view path) override {
        ScriptedDialogs::openInBrowser(path);
        return browser_.openInBrowser(path);
    }

  private:
    QtDialogs browser_{nullptr, desktopBrowserLauncher()};
};

class ShowReport : public test::WindowTest {
  protected:
    ShowReport() {
        std::vector<test::HyundaiRow> rows{{std::string("CNSHA"), {900.0, 1000.0, 1050.0}}};
        test::writeHyundaiWorkbook(folder.file("jan.xls"), rows);
        rows[0].rates[1] = 1100.0;
        test::writeHyundaiWorkbook(folder.file("feb.xls"), rows);
        fs::create_directories(bin());
        browsing.answerFile(folder.file("jan.xls").string())
            .answerFile(folder.file("feb.xls").string())
            .answerChoice(true);
    }
    fs::path bin() const { return folder.path() / "bin"; }
    void opener(const std::string& body) const {
        std::ofstream(bin() / "xdg-open") << "#!/bin/sh\n" << body;
        fs::permissions(bin() / "xdg-open", fs::perms::owner_all);
    }
    // Runs the rate difference finder from the window until it is idle again.
    void runTheFinder() {
        JobEnvironment browsingEnv{*log, browsing, env.machineId, env.now};
        Window window(browsingEnv);
        window.show();
        QTest::mouseClick(window.findChild<QAbstractButton*>("pushButton"), Qt::LeftButton);
        QTest::mouseClick(window.findChild<QAbstractButton*>("BNotify"), Qt::LeftButton);
        test::untilIdle(window);
    }

    DesktopBrowserDialogs browsing;
};

// No browser: xdg-open's "no method available" brings the box that says
// where the page is.
TEST_F(ShowReport, WithoutABrowserTheBoxSaysWhereThePageIs) {
    opener("exit 3\n");
    const test::ScopedEnvironment path("PATH", bin().string());
    runTheFinder();
    const std::string page = folder.file("jan_rate_changes.html").string();
    ASSERT_FALSE(browsing.transcript().empty());
    EXPECT_EQ(
        browsing.transcript().back(),
        "box warning Rate changes: No browser could be started. The report is saved as " + page);
    EXPECT_TRUE(fs::exists(page));
}

// A browser in the opener's foreground: the GUI thread goes on while it
// runs (a timer there opens the stand-in's latch once it has seen it
// running), and no box follows.
TEST_F(ShowReport, ABrowserInTheOpenersForegroundHoldsUpNoGuiThread) {
    const fs::path running = folder.path() / "running";
    const fs::path latch = folder.path() / "latch";
    ASSERT_EQ(::mkfifo(latch.c_str(), 0600), 0);
    opener(": > '" + running.string() + "'\nread go < '" + latch.string() + "'\nexit 0\n");
    const test::ScopedEnvironment path("PATH", bin().string());
    int ticksWhileRunning = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (ticksWhileRunning > 0 || !fs::exists(running)) return;
        ++ticksWhileRunning;
        std::ofstream(latch) << "go\n";
    });
    tick.start(10);
    runTheFinder();
    EXPECT_EQ(ticksWhileRunning, 1);
    ASSERT_FALSE(browsing.transcript().empty());
    EXPECT_EQ(browsing.transcript().back(),
              "open " + folder.file("jan_rate_changes.html").string());
}

}  // namespace
}  // namespace ratedesk
