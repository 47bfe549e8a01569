// Writes docs/main-window.png and docs/login-window.png from the real forms.
// Not part of the test run; take them under Xvfb with
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/gui_tests
//     --gtest_also_run_disabled_tests --gtest_filter='Screenshots.*'

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

#include "app/gui/Window.h"
#include "login/UI.h"
#include "tests/login/GuiTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace ratedesk {
namespace {

// Pending events are handled first, so layout and painting caused by earlier clicks or typing are
// done before the grab. The assertion, being fatal, returns only from this helper: after a failed
// write the test still goes on to the next picture and is reported as failed.
void save(QWidget& window, const char* name) {
    QApplication::processEvents();
    const QString path = QStringLiteral(RATEDESK_SOURCE_DIR "/docs/") + name;
    ASSERT_TRUE(window.grab().save(path, "PNG")) << path.toStdString();
}

TEST(Screenshots, DISABLED_WriteDocsImages) {
    test::WorkingFolder folder;
    const std::unique_ptr<JobLog> log = folder.journalOnlyLog();

    test::ScriptedDialogs dialogs;
    JobEnvironment jobs{.log = *log,
                        .dialogs = dialogs,
                        .machineId = [] { return std::string("0x1"); },
                        .now = [] { return std::chrono::system_clock::now(); }};
    Window window(jobs);
    window.show();
    // Widgets are looked up by object name, and findChild gives null for a name the form lacks.
    // click() runs the connected handlers before it returns, so both have acted when the picture
    // is taken.
    window.findChild<QAbstractButton*>("pushButton")->click();
    window.findChild<QAbstractButton*>("Bexcel")->click();
    save(window, "main-window.png");

    LoginEnvironment login{.authBaseUrl = "",
                           .log = *log,
                           .machineId = [] { return std::string("0x1"); },
                           .timestampNow = [] { return std::string(); }};
    UI gate(login);
    gate.show();
    // The fields are filled by key events, as from a keyboard; no button of this form is pressed.
    QTest::keyClicks(gate.findChild<QLineEdit*>("email"), "ann.lee@example.com");
    QTest::keyClicks(gate.findChild<QLineEdit*>("password"), "secret");
    save(gate, "login-window.png");
}

}  // namespace
}  // namespace ratedesk
