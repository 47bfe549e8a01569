// Writes main-window.png and login-window.png, taken from the real forms,
// into the folder given: scripts/screenshots.sh runs it for docs/. Not a test.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <filesystem>
#include <iostream>

#include "app/gui/Window.h"
#include "login/UI.h"
#include "tests/login/GuiTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace ratedesk {
namespace {

// Pending events are handled before the grab, so that changes just made to the form are laid out
// and show in the picture. A failed write is reported on stderr and as false.
bool save(QWidget& window, const std::filesystem::path& file) {
    QApplication::processEvents();
    if (window.grab().save(QString::fromStdString(file.string()), "PNG")) return true;
    std::cerr << "screenshots: cannot write " << file << '\n';
    return false;
}

int takeScreenshots(const std::filesystem::path& folder) {
    // Declared first and so destroyed last, after the log and both windows.
    test::WorkingFolder forms;
    const std::unique_ptr<JobLog> log = forms.journalOnlyLog();

    test::ScriptedDialogs dialogs;
    JobEnvironment jobs{.log = *log,
                        .dialogs = dialogs,
                        .machineId = [] { return std::string("0x1"); },
                        .now = [] { return std::chrono::system_clock::now(); }};
    Window window(jobs);
    window.show();
    // The names must match the object names in the form: findChild gives null for one it does not
    // find.
    window.findChild<QAbstractButton*>("pushButton")->click();
    window.findChild<QAbstractButton*>("Bexcel")->click();
    const bool mainSaved = save(window, folder / "main-window.png");

    LoginEnvironment login{.authBaseUrl = "",
                           .log = *log,
                           .machineId = [] { return std::string("0x1"); },
                           .timestampNow = [] { return std::string(); }};
    UI gate(login);
    gate.show();
    QTest::keyClicks(gate.findChild<QLineEdit*>("email"), "ann.lee@example.com");
    QTest::keyClicks(gate.findChild<QLineEdit*>("password"), "secret");
    const bool loginSaved = save(gate, folder / "login-window.png");
    // Both pictures are attempted even if the first cannot be written; the exit code is 0 when
    // both were saved, otherwise 1.
    return mainSaved && loginSaved ? 0 : 1;
}

}  // namespace
}  // namespace ratedesk

// Exits with 2 on wrong usage, which keeps it apart from the 1 of a failed save.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: screenshots FOLDER\n";
        return 2;
    }
    // Before the forms' working folder becomes the current one.
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    // Set before QApplication is constructed, because the xcb platform plugin reads it while
    // starting up.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication application(argc, argv);
    return ratedesk::takeScreenshots(folder);
}
