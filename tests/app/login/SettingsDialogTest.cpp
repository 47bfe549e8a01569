// The gate's Settings dialog: what it writes into the user's ratedesk.ini,
// what it refuses, and the gate signing in with what it saved, against the
// sign-in stand-in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <sstream>

#include "app/forms/ProgramIcon.h"
#include "app/joblog/JobLog.h"
#include "app/login/SettingsDialog.h"
#include "app/login/UI.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Processes.h"
#include "tests/support/TempFolder.h"
#include "workbook/Files.h"

namespace ratedesk {
namespace {

using test::FakeAuth;
using test::WorkingFolder;

using test::kConfigVariable;

std::string fileText(const std::filesystem::path& file) {
    std::stringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

class SettingsDialogTest : public testing::Test {
  protected:
    LoginEnvironment environment(const std::string& baseUrl) {
        return {.authBaseUrl = baseUrl,
                .log = *log,
                .machineId = [] { return std::string("0xabcd"); },
                .timestampNow = [] { return std::string("2021-03-04 09:15:02.000120"); },
                .openSettingsWhenUnconfigured = true};
    }

    // The dialog the gate owns, once it is open.
    static SettingsDialog& openDialog(UI& gate) {
        SettingsDialog* dialog = nullptr;
        const bool open = QTest::qWaitFor(
            [&] {
                // A dialog closed before may still wait to be deleted.
                for (SettingsDialog* child : gate.findChildren<SettingsDialog*>())
                    if (child->isVisible()) dialog = child;
                return dialog != nullptr;
            },
            60000);
        if (!open) throw std::runtime_error("no Settings dialog opened");
        return *dialog;
    }

    static void type(QWidget& in, const char* name, const QString& text) {
        auto* field = in.findChild<QLineEdit*>(name);
        ASSERT_NE(field, nullptr) << name;
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    static void press(QDialog& dialog, QDialogButtonBox::StandardButton which) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(which), Qt::LeftButton);
    }

    std::filesystem::path userFile() const { return config.path() / "ratedesk" / "ratedesk.ini"; }

    WorkingFolder folder;  // the working directory, holding no ratedesk.ini
    std::unique_ptr<JobLog> log = folder.journalOnlyLog();
    test::TempFolder config;
    test::ScopedEnvironment setConfig{kConfigVariable, config.path().string()};
    test::ScopedEnvironment noAuth{"RATEDESK_AUTH_URL", std::nullopt};
    test::ScopedEnvironment noDatabase{"RATEDESK_DATABASE_URL", std::nullopt};
    test::ScopedEnvironment noCredential{"RATEDESK_DATABASE_AUTH", std::nullopt};
    test::ScopedEnvironment dataHere{"RATEDESK_DATA_DIR", folder.path().string()};
};

// A first start: nothing configured, the dialog opens over the gate by
// itself; what it saves the program reads (and Qt does), and the gate signs
// in with it. (The main window's job log on the saved database:
// tests/app/gui/StartupTest.cpp.)
TEST_F(SettingsDialogTest, AFirstStartSavesTheSettingsAndSignsInWithThem) {
    FakeAuth service;
    LoginEnvironment env = environment("");
    UI gate(env);
    gate.show();
    SettingsDialog& dialog = openDialog(gate);
    EXPECT_EQ(dialog.parentWidget(), &gate);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), "Settings");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("databaseAuth")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.findChild<QLabel*>("settingsFile")
                    ->text()
                    .contains(QString::fromStdString(userFile().string())));

    type(dialog, "authUrl", QString::fromStdString(service.baseUrl()));
    type(dialog, "databaseUrl", "http://127.0.0.1:9/rtdb/");
    type(dialog, "databaseAuth", "s3cret;key");
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    press(dialog, QDialogButtonBox::Save);
    ASSERT_EQ(accepted.count(), 1) << dialog.problemLabel().text().toStdString();

    const Settings read = Settings::load();
    EXPECT_EQ(read.authBaseUrl, service.baseUrl());
    EXPECT_EQ(read.databaseUrl, "http://127.0.0.1:9/rtdb/");
    EXPECT_EQ(read.databaseAuth, "s3cret;key");
    const QSettings qt(QString::fromStdString(userFile().string()), QSettings::IniFormat);
    EXPECT_EQ(qt.value("auth/base_url").toString().toStdString(), service.baseUrl());
    EXPECT_EQ(qt.value("joblog/database_url").toString(), "http://127.0.0.1:9/rtdb/");
    EXPECT_EQ(qt.value("joblog/database_auth").toString(), "s3cret;key");

    // No restart: the next attempt goes to the saved address.
    type(gate, "email", "ann@example.com");
    type(gate, "password", "pw");
    QSignalSpy finished(&gate, &UI::signInFinished);
    QTest::mouseClick(gate.findChild<QPushButton*>("pushButton"), Qt::LeftButton);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000)) << "the attempt never ended";
    EXPECT_TRUE(gate.loginAccepted()) << gate.messageLabel().text().toStdString();
    EXPECT_EQ(service.requests(), std::vector<std::string>{"email=ann%40example.com&password=pw"});
}

// Each refusal is shown with its cause in the dialog, which stays open, and
// nothing is written.
TEST_F(SettingsDialogTest, ABadAddressIsRefusedWithItsCause) {
    struct Case {
        const char* auth;
        const char* database;
        const char* cause;  // the start of what the dialog says
    };
    const Case cases[] = {
        {"", "", "Enter the address of the sign-in service."},
        {"   ", "", "Enter the address of the sign-in service."},
        {"http://auth.example.com", "",
         "The sign-in service address must start with https:// (plain http only to this "
         "computer)."},
        {"ftp://auth.example.com", "",
         "The sign-in service address must start with https:// (plain http only to this "
         "computer)."},
        {"garbage", "", "The sign-in service address is not an address ("},
        {"https://auth.example.com/a b", "",
         "The sign-in service address holds a space at character 27."},
        {"https://auth.example.com", "http://db.example.com/",
         "The database address must start with https:// (plain http only to this computer)."},
        {"https://auth.example.com", "https://db.example.com/{x}",
         "The database address holds '{' at character 24."},
    };
    LoginEnvironment env = environment("https://auth.example.com");
    UI gate(env);
    gate.show();
    QTest::mouseClick(&gate.settingsLink(), Qt::LeftButton);
    SettingsDialog& dialog = openDialog(gate);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.auth) + " " + c.database);
        type(dialog, "authUrl", c.auth);
        type(dialog, "databaseUrl", c.database);
        press(dialog, QDialogButtonBox::Save);
        EXPECT_TRUE(dialog.problemLabel().isVisible());
        EXPECT_TRUE(dialog.problemLabel().text().startsWith(c.cause))
            << dialog.problemLabel().text().toStdString();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(std::filesystem::exists(userFile()));
        // Typing again takes the refusal away.
        QTest::keyClicks(dialog.findChild<QLineEdit*>("authUrl"), "x");
        EXPECT_FALSE(dialog.problemLabel().isVisible());
    }
    // Cancel writes nothing and leaves the gate's address as it was.
    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_FALSE(std::filesystem::exists(userFile()));
    EXPECT_EQ(env.authBaseUrl, "https://auth.example.com");
    // Refused the same way without the window.
    EXPECT_EQ(entriesProblem(
                  {.authBaseUrl = "http://127.0.0.1:8080", .databaseUrl = "", .databaseAuth = ""}),
              "");
    EXPECT_THROW(saveEntries(userFile(),
                             {.authBaseUrl = "ftp://x", .databaseUrl = "", .databaseAuth = ""}, {}),
                 std::invalid_argument);
}

// The user's file may hold more than the dialog's keys (the robot's, the
// job log's history, comments): they stay, and the dialog's values are
// replaced where they stand.
TEST_F(SettingsDialogTest, OtherKeysAndCommentsOfTheFileStay) {
    std::filesystem::create_directories(userFile().parent_path());
    const std::string before =
        "; written by hand\n[auth]\nbase_url=https://old.example ; the old service\n"
        "[joblog]\nhistory_days=30\ndatabase_auth=old-secret\n[robot]\npause=2\n";
    std::ofstream(userFile(), std::ios::binary) << before;
    LoginEnvironment env = environment("https://old.example");
    UI gate(env);
    gate.show();
    QTest::mouseClick(&gate.settingsLink(), Qt::LeftButton);
    SettingsDialog& dialog = openDialog(gate);
    // What the file holds is what the fields start from.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("authUrl")->text(), "https://old.example");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("databaseAuth")->text(), "old-secret");
    type(dialog, "authUrl", "https://new.example");
    type(dialog, "databaseAuth", "");
    press(dialog, QDialogButtonBox::Save);
    EXPECT_FALSE(dialog.isVisible()) << dialog.problemLabel().text().toStdString();
    EXPECT_EQ(fileText(userFile()),
              "; written by hand\n[auth]\nbase_url=https://new.example ; the old service\n"
              "[joblog]\nhistory_days=30\ndatabase_auth=\n[robot]\npause=2\n");
    EXPECT_EQ(env.authBaseUrl, "https://new.example");
    EXPECT_EQ(Settings::load().historyDays, 30);
}

// A user part or a query of the database address carries a credential: the
// field shows the address without them, and saving it unchanged keeps them.
TEST_F(SettingsDialogTest, ADatabaseAddressKeepsItsCredentialsUnshown) {
    std::filesystem::create_directories(userFile().parent_path());
    const std::string before =
        "[auth]\nbase_url=https://auth.example\n[joblog]\n"
        "database_url=https://ann:pw@db.example/rates?token=t0k\n";
    std::ofstream(userFile(), std::ios::binary) << before;
    LoginEnvironment env = environment("https://auth.example");
    UI gate(env);
    gate.show();
    QTest::mouseClick(&gate.settingsLink(), Qt::LeftButton);
    SettingsDialog& dialog = openDialog(gate);
    auto& field = *dialog.findChild<QLineEdit*>("databaseUrl");
    EXPECT_EQ(field.text(), "https://db.example/rates");
    press(dialog, QDialogButtonBox::Save);
    EXPECT_FALSE(dialog.isVisible()) << dialog.problemLabel().text().toStdString();
    EXPECT_EQ(fileText(userFile()), before);

    QTest::mouseClick(&gate.settingsLink(), Qt::LeftButton);
    SettingsDialog& again = openDialog(gate);
    type(again, "databaseUrl", "https://db.example/other");
    press(again, QDialogButtonBox::Save);
    EXPECT_EQ(Settings::load().databaseUrl, "https://db.example/other");
}

// What a file read first (an installer's, in the install folder) or an
// environment variable sets is shown, read only, with where it is set, and
// left out of what the dialog writes.
TEST_F(SettingsDialogTest, WhatIsSetAheadOfTheUsersFileIsShownAndKept) {
    std::ofstream(folder.file("ratedesk.ini"), std::ios::binary)
        << "[auth]\nbase_url=https://rollout.example\n";
    const test::ScopedEnvironment byVariable("RATEDESK_DATABASE_AUTH", "from-variable");
    LoginEnvironment env = environment("https://rollout.example");
    UI gate(env);
    gate.show();
    QTest::mouseClick(&gate.settingsLink(), Qt::LeftButton);
    SettingsDialog& dialog = openDialog(gate);
    auto& auth = *dialog.findChild<QLineEdit*>("authUrl");
    EXPECT_TRUE(auth.isReadOnly());
    EXPECT_EQ(auth.text(), "https://rollout.example");
    EXPECT_EQ(
        dialog.findChild<QLabel*>("authUrlNote")->text().toStdString(),
        "Set in " + workbook::pathText(folder.file("ratedesk.ini")) + ", which is read first.");
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("databaseAuth")->isReadOnly());
    EXPECT_EQ(dialog.findChild<QLabel*>("databaseAuthNote")->text(),
              "Set by the environment variable RATEDESK_DATABASE_AUTH.");
    type(dialog, "databaseUrl", "https://db.example/");
    press(dialog, QDialogButtonBox::Save);
    EXPECT_FALSE(dialog.isVisible()) << dialog.problemLabel().text().toStdString();
    EXPECT_EQ(fileText(userFile()), "[joblog]\ndatabase_url=https://db.example/\n");
    EXPECT_EQ(fileText(folder.file("ratedesk.ini")), "[auth]\nbase_url=https://rollout.example\n");
}

// The link sits in the form's empty foot: every widget of the form stays
// where the form file puts it, and the link covers none of them.
TEST_F(SettingsDialogTest, TheLinkLeavesTheFormAsItsFileLaysItOut) {
    LoginEnvironment env = environment("https://auth.example.com");
    useProgramIconForEveryWindow();
    UI gate(env);
    gate.show();
    QPushButton& link = gate.settingsLink();
    EXPECT_TRUE(link.isVisible());
    EXPECT_EQ(link.text(), "Settings\u2026");
    const QRect linkRect(link.mapTo(&gate, QPoint(0, 0)), link.size());
    auto* panel = gate.findChild<QWidget*>("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(QRect(panel->mapTo(&gate, QPoint(0, 0)), panel->size()).contains(linkRect));

    const QString form = QString::fromStdString(fileText(folder.file("loginWindow.ui")));
    const QRegularExpression placed(
        R"re(<widget class="\w+" name="(\w+)">\s*<property name="geometry">\s*<rect>\s*)re"
        R"re(<x>(\d+)</x>\s*<y>(\d+)</y>\s*<width>(\d+)</width>\s*<height>(\d+)</height>)re");
    int widgets = 0;
    for (auto match = placed.globalMatch(form); match.hasNext();) {
        const auto found = match.next();
        const QString name = found.captured(1);
        QWidget* widget = gate.findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        ++widgets;
        EXPECT_EQ(widget->geometry(), QRect(found.captured(2).toInt(), found.captured(3).toInt(),
                                            found.captured(4).toInt(), found.captured(5).toInt()))
            << name.toStdString();
        if (widget == panel || name == "loginWindow") continue;
        EXPECT_FALSE(QRect(widget->mapTo(&gate, QPoint(0, 0)), widget->size()).intersects(linkRect))
            << name.toStdString();
    }
    EXPECT_GE(widgets, 10);
    // The gate's message, where attempts show it, is clear of it too.
    EXPECT_LT(QRect(65, 264, 220, 40).bottom(), linkRect.top());

    // From the keyboard after the button; it opens the dialog with the icon.
    QWidget* next = gate.findChild<QPushButton*>("pushButton")->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible())
        next = next->nextInFocusChain();
    EXPECT_EQ(next, &link);
    link.setFocus();
    QTest::keyClick(&link, Qt::Key_Space);
    SettingsDialog& dialog = openDialog(gate);
    EXPECT_FALSE(dialog.windowIcon().isNull());
    EXPECT_EQ(dialog.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    dialog.reject();
}

}  // namespace
}  // namespace ratedesk
