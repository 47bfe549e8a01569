// Writes main-window.png, tooltip.png, login-window.png and settings-dialog.png, taken from
// the real forms, into the folder given: scripts/screenshots.sh runs it for docs/. Not a test.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <filesystem>
#include <iostream>

#include "app/forms/WindowChrome.h"
#include "app/gui/Window.h"
#include "app/login/SettingsDialog.h"
#include "app/login/UI.h"
#include "tests/app/gui/WindowTest.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace ratedesk {
namespace {

bool save(QWidget& window, const std::filesystem::path& file) {
    QApplication::processEvents();
    if (window.grab().save(QString::fromStdString(file.string()), "PNG")) return true;
    std::cerr << "screenshots: cannot write " << file << '\n';
    return false;
}

// A tooltip is a window of its own, so the picture is taken from the screen
// around the button and its tooltip.
bool saveTooltip(QWidget& window, const std::filesystem::path& file) {
    auto* button = window.findChild<QAbstractButton*>("btnHyundai");
    if (button == nullptr) {
        std::cerr << "screenshots: no btnHyundai\n";
        return false;
    }
    const QPoint at = button->mapToGlobal(button->rect().center());
    QToolTip::showText(at, button->toolTip(), button);
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(25);
        if (QToolTip::isVisible()) break;
    }
    QApplication::processEvents();
    const QRect area =
        button->rect().translated(button->mapToGlobal(QPoint(0, 0))).adjusted(-20, -20, 220, 50);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    QToolTip::hideText();
    if (shot.save(QString::fromStdString(file.string()), "PNG")) return true;
    std::cerr << "screenshots: cannot write " << file << '\n';
    return false;
}

int takeScreenshots(const std::filesystem::path& folder) {
    test::WorkingFolder forms;
    const std::unique_ptr<JobLog> log = forms.journalOnlyLog();

    test::ScriptedDialogs dialogs;
    JobEnvironment jobs = test::windowJobEnvironment(*log, dialogs);
    applyToolTipPalette();
    Window window(jobs);
    window.show();
    window.findChild<QAbstractButton*>("pushButton")->click();
    window.findChild<QAbstractButton*>("Bexcel")->click();
    const bool mainSaved = save(window, folder / "main-window.png");
    const bool tooltipSaved = saveTooltip(window, folder / "tooltip.png");

    LoginEnvironment login{.authBaseUrl = "",
                           .log = *log,
                           .machineId = [] { return std::string("0x1"); },
                           .timestampNow = [] { return std::string(); }};
    UI gate(login);
    gate.show();
    QTest::keyClicks(gate.findChild<QLineEdit*>("email"), "ann.lee@example.com");
    QTest::keyClicks(gate.findChild<QLineEdit*>("password"), "secret");
    const bool loginSaved = save(gate, folder / "login-window.png");

    // A first start's: nothing configured yet, and a user's folder to name.
    qputenv("XDG_CONFIG_HOME", "/home/ann/.config");
    for (const char* name :
         {"RATEDESK_AUTH_URL", "RATEDESK_DATABASE_URL", "RATEDESK_DATABASE_AUTH"})
        qunsetenv(name);
    SettingsDialog settings(&gate);
    settings.show();
    QTest::keyClicks(settings.findChild<QLineEdit*>("authUrl"), "https://sign-in.example.com");
    QTest::keyClicks(settings.findChild<QLineEdit*>("databaseUrl"),
                     "https://rates-desk.example.firebaseio.com/");
    QTest::keyClicks(settings.findChild<QLineEdit*>("databaseAuth"), "secret");
    const bool settingsSaved = save(settings, folder / "settings-dialog.png");
    return mainSaved && tooltipSaved && loginSaved && settingsSaved ? 0 : 1;
}

}  // namespace
}  // namespace ratedesk

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: screenshots FOLDER\n";
        return 2;
    }
    // Before the forms' working folder becomes the current one.
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication application(argc, argv);
    return ratedesk::takeScreenshots(folder);
}
