// The login gate built from the real loginWindow.ui, driven through its
// widgets against the fake sign-in service.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "app/forms/DisplayScaling.h"
#include "app/forms/FormLoader.h"
#include "app/joblog/JobLog.h"
#include "app/login/UI.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/WindowWait.h"

namespace ratedesk {
namespace {

using test::FakeAuth;
using test::ModalWatcher;
using test::WorkingFolder;

// Builds the login gate from its form and works it as a user would, by keys and clicks on named
// widgets, then checks the requests the service received, what the gate shows and what the journal
// holds. Some tests construct the gate themselves and use signIn, which waits for the attempt to
// be decided. Others go through UI::execute, which blocks in its own event loop, so their actions
// are handed over beforehand and run once the gate is shown. The journal lasts for the whole test,
// so logins made in a loop add up.
constexpr const char* machine = "0xabcd";
constexpr const char* loginTime = "2021-03-04 09:15:02.000120";

class LoginGate : public testing::Test {
  protected:
    LoginEnvironment environment(const std::string& baseUrl) {
        return {.authBaseUrl = baseUrl,
                .log = *log,
                .machineId = [] { return std::string(machine); },
                .timestampNow = [] { return std::string(loginTime); }};
    }

    static void type(UI& gate, const char* name, const QString& text) {
        QLineEdit* field = gate.findChild<QLineEdit*>(name);
        // An ASSERT in a helper returns from the helper alone; the test itself goes on after the
        // failure.
        ASSERT_NE(field, nullptr) << name;
        // Emptied first, so that typing into a field a second time replaces its text instead of
        // adding to it.
        field->clear();
        QTest::keyClicks(field, text);
    }

    static void press(UI& gate, const char* name) {
        // Looked up by the common base class, so the same helper serves buttons of different
        // classes.
        QAbstractButton* button = gate.findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Presses Sign in and runs the event loop until the attempt is decided.
    static void signIn(UI& gate) {
        // The spy must exist before the press, since an attempt may be decided during the press
        // itself.
        QSignalSpy finished(&gate, &UI::signInFinished);
        press(gate, "pushButton");
        // The count is looked at first: for an attempt already decided, wait would look for a
        // further signal and time out. The 60 seconds are a limit, not a delay.
        ASSERT_TRUE(finished.count() > 0 || finished.wait(60000)) << "the attempt never ended";
    }

    // Runs execute; act is called on the gate once its event loop runs.
    static bool executeWith(LoginEnvironment& env, std::function<void(UI&)> act) {
        // Must be arranged before execute, which does not return until the gate has ended.
        test::whenShown(std::move(act), "no login gate shown");
        int argc = 0;
        return UI::execute(env, argc, nullptr);
    }

    std::vector<JournalEntry> records() const { return log->latest(100, false); }

    // Declared before log, which is made from it and so is closed before the folder goes.
    WorkingFolder folder;
    std::unique_ptr<JobLog> log = folder.journalOnlyLog();
};

TEST_F(LoginGate, StartsFramelessAtItsPlaceWithAHiddenPasswordAndNoMessage) {
    FakeAuth service;
    LoginEnvironment env = environment(service.baseUrl());
    UI gate(env);
    // At its place where it fits on the screen (the X server's 1920x1080),
    // else moved inside (Qt's offscreen screen under wine, 800x600).
    const QRect place(1020, 100, 341, 501);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(gate.geometry(), QRect(placeInside(place, available), place.size()));
    // The check above uses placeInside itself and so would share its mistakes; where the place
    // fits, the exact position is asserted as well. On 800x600 it does not fit: the right edge
    // would lie at 1020 + 341 = 1361.
    if (available.contains(place)) {
        EXPECT_EQ(gate.pos(), place.topLeft());
    }
    // The window type shares these bits with the hints and is masked out, so exactly one hint must
    // remain.
    EXPECT_EQ(gate.windowFlags() & ~Qt::WindowType_Mask, Qt::FramelessWindowHint);
    EXPECT_TRUE(gate.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(gate.findChild<QLineEdit*>("password")->echoMode(), QLineEdit::Password);
    const QSizePolicy policy = gate.findChild<QPushButton*>("pushButton")->sizePolicy();
    EXPECT_EQ(policy.horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(policy.verticalPolicy(), QSizePolicy::Expanding);
    // The message label is the window's own child, empty, at the top left.
    const QLabel& message = gate.messageLabel();
    EXPECT_EQ(message.parent(), &gate);
    EXPECT_TRUE(message.text().isEmpty());
    EXPECT_EQ(message.pos(), QPoint(0, 0));
}

TEST_F(LoginGate, RejectedAttemptShowsTheRedMessageAndAnotherPressTriesAgain) {
    FakeAuth service({"--body", R"({"data": {"status": false}})"});
    LoginEnvironment env = environment(service.baseUrl());
    UI gate(env);
    gate.show();
    type(gate, "email", "ann@example.com");
    type(gate, "password", "wrong");
    signIn(gate);

    const QLabel& message = gate.messageLabel();
    EXPECT_EQ(message.text(), "Invalid username or password");
    EXPECT_EQ(message.pos(), QPoint(65, 264));
    EXPECT_EQ(message.styleSheet(), "color: red");
    // QFont::family gives the name that was asked for, whether or not such a font is installed, so
    // this holds on a machine without it.
    EXPECT_EQ(message.font().family(), "Raleway-Medium.ttf");
    EXPECT_EQ(message.font().pointSize(), 9);
    // A label outside a layout keeps its size when its text changes, so this shows that the gate
    // fitted it to the new message.
    EXPECT_EQ(message.size(), message.sizeHint());
    EXPECT_TRUE(message.isVisible());
    EXPECT_TRUE(gate.isVisible());
    EXPECT_FALSE(gate.loginAccepted());

    type(gate, "password", "still wrong");
    signIn(gate);
    // The values are percent-encoded: @ becomes %40 and a blank %20, not a plus sign. Two entries
    // also show that the second press sent a request of its own.
    EXPECT_EQ(service.requests(),
              (std::vector<std::string>{"email=ann%40example.com&password=wrong",
                                        "email=ann%40example.com&password=still%20wrong"}));
    EXPECT_TRUE(gate.isVisible());
    EXPECT_TRUE(records().empty());
}

// The red message goes at the first key in either field, so a second
// refusal is seen to come; the next attempt's own message is unaffected.
TEST_F(LoginGate, EditingEitherFieldAfterARefusalClearsTheMessage) {
    FakeAuth service({"--body", R"({"data": {"status": false}})"});
    LoginEnvironment env = environment(service.baseUrl());
    UI gate(env);
    gate.show();
    type(gate, "email", "ann@example.com");
    type(gate, "password", "wrong");
    for (const char* field : {"email", "password"}) {
        SCOPED_TRACE(field);
        // Signs in anew each round, because the round before has cleared the message. The
        // Backspace below alters the credentials, but this service refuses whatever it is sent.
        signIn(gate);
        ASSERT_EQ(gate.messageLabel().text(), "Invalid username or password");
        QTest::keyClick(gate.findChild<QLineEdit*>(field), Qt::Key_Backspace);
        EXPECT_TRUE(gate.messageLabel().text().isEmpty());
        EXPECT_EQ(gate.messageLabel().size(), gate.messageLabel().sizeHint());
    }
    // Text set by the program is no edit.
    signIn(gate);
    // setText emits textChanged but not textEdited, so a gate that listened to the former would
    // wipe the message here.
    gate.findChild<QLineEdit*>("email")->setText(QStringLiteral("bob@example.com"));
    EXPECT_EQ(gate.messageLabel().text(), "Invalid username or password");
}

TEST_F(LoginGate, AcceptedAttemptRecordsOneLoginAndEndsTheGateWithTrue) {
    // The status is the number 1 here, not true, and must count as accepted too.
    FakeAuth service({"--body", R"({"data": {"status": 1}})"});
    LoginEnvironment env = environment(service.baseUrl());
    const bool accepted = executeWith(env, [](UI& gate) {
        // The blank at the end is deliberate: it must reach the service as %20 and stand unchanged
        // in the login record, so nothing may trim the address.
        type(gate, "email", "ann@example.com ");
        type(gate, "password", "right");
        press(gate, "pushButton");
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(service.requests(),
              std::vector<std::string>{"email=ann%40example.com%20&password=right"});
    const std::vector<JournalEntry> logins = records();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].path, "Login_Details/0xabcd/");
    EXPECT_EQ(logins[0].record,
              (nlohmann::json{{"login_time", loginTime}, {"User", "ann@example.com "}}));
}

TEST_F(LoginGate, AcceptedLoginOpensEvenWhenTheDatabaseCannotTakeTheRecord) {
    FakeAuth service;
    const test::ReservedPort deadDatabase;
    // Must come before environment(), which passes on whatever log the fixture holds at that
    // moment.
    log = folder.journalOnlyLog(deadDatabase.baseUrl());
    LoginEnvironment env = environment(service.baseUrl());
    const bool accepted = executeWith(env, [](UI& gate) {
        type(gate, "email", "ann@example.com");
        // The password stays empty; the gate does not hold the attempt back and leaves the
        // decision to the service.
        press(gate, "pushButton");
    });
    EXPECT_TRUE(accepted);
    const std::vector<JournalEntry> queued = log->latest(10, true);
    ASSERT_EQ(queued.size(), 1u);
    // Pending, not Local: this log has a database address, so the entry waits to be delivered. The
    // gate opened without waiting for that.
    EXPECT_EQ(queued[0].state, DeliveryState::Pending);
    EXPECT_EQ(queued[0].record["User"], "ann@example.com");
}

TEST_F(LoginGate, EnterInEitherFieldSignsIn) {
    for (const char* field : {"email", "password"}) {
        SCOPED_TRACE(field);
        // A new service each round, so one request is expected every time, while the journal goes
        // on counting and ends at two.
        FakeAuth service;
        LoginEnvironment env = environment(service.baseUrl());
        const bool accepted = executeWith(env, [field](UI& gate) {
            type(gate, "email", "ann@example.com");
            type(gate, "password", "right");
            QTest::keyClick(gate.findChild<QLineEdit*>(field), Qt::Key_Return);
        });
        EXPECT_TRUE(accepted);
        EXPECT_EQ(service.requests().size(), 1u);
    }
    EXPECT_EQ(records().size(), 2u);
}

// A service that never answers must not freeze the gate: it repaints, a
// timer keeps running, and closing it abandons the attempt.
TEST_F(LoginGate, AHangingServiceLeavesTheGateResponsiveAndClosable) {
    FakeAuth service({"--hang"});
    LoginEnvironment env = environment(service.baseUrl());
    int ticks = 0;
    bool sawSigningIn = false;
    // Lives outside the callback, which returns long before the ticks come; what the tick handler
    // captures by reference must last until execute returns.
    QTimer ticker;
    const bool accepted = executeWith(env, [&](UI& gate) {
        type(gate, "email", "ann@example.com");
        press(gate, "pushButton");
        // The gate is the connection's context object, so Qt drops the connection when the gate is
        // destroyed and no later tick can touch it.
        QObject::connect(&ticker, &QTimer::timeout, &gate, [&] {
            ++ticks;
            // Looked at on the first tick, while the attempt is surely still open: the service
            // never answers and cls has not been pressed.
            if (ticks == 1) {
                sawSigningIn = gate.signingIn() &&
                               !gate.findChild<QPushButton*>("pushButton")->isEnabled() &&
                               gate.messageLabel().text() == QString::fromUtf8(UI::signingInText);
                // A second press while one attempt runs sends nothing more.
                QTest::keyClick(gate.findChild<QLineEdit*>("password"), Qt::Key_Return);
            }
            // Until the service has the request, the attempt has not begun.
            if (ticks >= 3 && !service.requests().empty()) press(gate, "cls");
        });
        ticker.start(20);
    });
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(sawSigningIn);
    EXPECT_GE(ticks, 3);
    // One request although Return was pressed again during the attempt: the second press was
    // ignored.
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_TRUE(records().empty());
}

// Where a widget lies in the window's own picture.
QRect areaIn(const UI& gate, const QWidget& widget) {
    // These coordinates match the pixels of grab() as long as the device pixel ratio is 1.
    return QRect(widget.mapTo(&gate, QPoint(0, 0)), widget.size());
}

// Against a slow service the user must see that something happens: the
// message and the disabled button are drawn legibly (WCAG AA, 4.5:1), and
// the disabled button's ground stands apart from the enabled one's (3:1,
// the figure for parts of a control).
TEST_F(LoginGate, WhileSigningInTheMessageAndTheDisabledButtonAreLegible) {
    FakeAuth service({"--hang"});
    LoginEnvironment env = environment(service.baseUrl());
    UI gate(env);
    gate.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gate, test::windowWaitMs));
    const QPushButton& button = *gate.findChild<QPushButton*>("pushButton");
    // Inside the rounded corners; the text sits in the middle.
    const QRect face = areaIn(gate, button).adjusted(8, 8, -8, -8);
    const QPoint groundOfFace = face.topLeft();
    // Taken before the attempt starts; the same pixel is read again once the button is disabled,
    // so the two grounds can be compared.
    const QColor enabledGround = gate.grab().toImage().pixelColor(groundOfFace);

    type(gate, "email", "ann@example.com");
    press(gate, "pushButton");
    // No event loop runs between the press and these checks, so the gate must change its state and
    // its look within the click itself.
    ASSERT_TRUE(gate.signingIn());
    ASSERT_FALSE(button.isEnabled());
    const QImage shown = gate.grab().toImage();

    const QLabel& message = gate.messageLabel();
    ASSERT_EQ(message.text(), QString::fromUtf8(UI::signingInText));
    const QRect label = message.geometry();
    // One pixel up and left of the label, so the panel's colour is read and not that of a letter.
    const QColor panel = shown.pixelColor(label.topLeft() - QPoint(1, 1));
    EXPECT_GE(test::strongestContrast(shown, label, panel), 4.5) << panel.name().toStdString();

    const QColor disabledGround = shown.pixelColor(groundOfFace);
    EXPECT_GE(test::strongestContrast(shown, face, disabledGround), 4.5)
        << disabledGround.name().toStdString();
    EXPECT_GE(test::contrastRatio(disabledGround, enabledGround), 3.0)
        << disabledGround.name().toStdString() << " and " << enabledGround.name().toStdString();
}

// Empty fields must not look filled in, yet say what goes in them; and the
// gate takes typing at once, in the e-mail field.
TEST_F(LoginGate, PlaceholdersAreDimmedButReadableAndTheEmailFieldHasTheFocus) {
    FakeAuth service;
    LoginEnvironment env = environment(service.baseUrl());
    UI gate(env);
    gate.show();
    // The focus widget is set only while a window of the application is active, so the gate is
    // activated and waited for first.
    gate.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&gate, test::windowWaitMs));
    EXPECT_EQ(QApplication::focusWidget(), gate.findChild<QLineEdit*>("email"));
    // No text cursor in the pictures below.
    gate.findChild<QPushButton*>("pushButton")->setFocus();

    for (const char* name : {"email", "password"}) {
        SCOPED_TRACE(name);
        const QLineEdit& field = *gate.findChild<QLineEdit*>(name);
        ASSERT_FALSE(field.placeholderText().isEmpty());
        // The text starts after the field's padding.
        const QRect inside = areaIn(gate, field).adjusted(3, 3, -3, -3);
        // At the left edge, halfway down: in front of the text, so the field's plain ground is
        // read.
        const QPoint groundAt(inside.left(), inside.center().y());
        const QImage empty = gate.grab().toImage();
        const QColor ground = empty.pixelColor(groundAt);
        const double placeholder = test::strongestContrast(empty, inside, ground);
        type(gate, name, "name@company.com");
        const double typed = test::strongestContrast(gate.grab().toImage(), inside, ground);
        EXPECT_GE(placeholder, 4.5);
        // Typed text must stand out at least half as much again: a placeholder at 5:1 needs typed
        // text above 7.5:1. Together with the 4.5 above this keeps the dimming within bounds on
        // both sides.
        EXPECT_LT(placeholder * 1.5, typed) << placeholder << " against " << typed;
    }
}

TEST_F(LoginGate, ClsBeforeAnyAttemptSendsNothingAndEndsWithFalse) {
    FakeAuth service;
    LoginEnvironment env = environment(service.baseUrl());
    EXPECT_FALSE(executeWith(env, [](UI& gate) { press(gate, "cls"); }));
    EXPECT_TRUE(service.requests().empty());
    EXPECT_TRUE(records().empty());
}

TEST_F(LoginGate, UndecidedAttemptsSayWhyAndKeepTheGateUsable) {
    FakeAuth service;
    const test::ReservedPort nobodyListens;
    // The three ways to stay undecided: no connection, no address, and an address refused for its
    // scheme. Each has its own text, line breaks included.
    const std::pair<std::string, std::string> cases[] = {
        {nobodyListens.baseUrl(), "Cannot reach the sign-in service"},
        {"",
         "No sign-in service is configured.\nEnter it under \"Settings\u2026\",\n"
         "or set [auth] base_url in ratedesk.ini\nor RATEDESK_AUTH_URL."},
        {"http://auth.example.com",
         "The sign-in address is not secure:\nit must start with https://"},
    };
    LoginEnvironment env = environment("");
    UI gate(env);
    gate.show();
    for (const auto& [address, why] : cases) {
        SCOPED_TRACE(address);
        // Changed while the gate is alive: the gate takes the address from env at every attempt,
        // so env must outlive it and a corrected setting works without building a new gate.
        env.authBaseUrl = address;
        type(gate, "email", "ann@example.com");
        signIn(gate);
        EXPECT_EQ(gate.messageLabel().text().toStdString(), why);
        EXPECT_EQ(gate.messageLabel().pos(), QPoint(65, 264));
        EXPECT_TRUE(gate.isVisible());
        EXPECT_FALSE(gate.loginAccepted());
    }
    // After the service comes back, the same gate signs in.
    env.authBaseUrl = service.baseUrl();
    type(gate, "email", "ann@example.com");
    signIn(gate);
    EXPECT_TRUE(gate.loginAccepted());
    // An accepted attempt hides the gate by itself; no close is called here.
    EXPECT_FALSE(gate.isVisible());
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(LoginGate, IncompleteFormNamesTheFileAndTheWidget) {
    // Two widgets go missing by name; the third keeps its name but has the wrong class. In each
    // case the message must say what was looked for.
    const std::pair<const char*, const char*> cases[] = {
        {"name=\"cls\"", "named \"cls\""},
        {"name=\"password\"", "named \"password\""},
        {"class=\"QLineEdit\" name=\"email\"", "QLineEdit named \"email\""},
    };
    for (const auto& [edit, expected] : cases) {
        SCOPED_TRACE(edit);
        // A fresh folder each round, so the form has a single fault and an earlier edit cannot be
        // the one reported.
        WorkingFolder own;
        // Position 6 is just after name=" and so the edit turns cls into xcls. The third case
        // swaps the class for QLabel and leaves the name alone.
        own.edit("loginWindow.ui", edit,
                 std::string(edit) == "class=\"QLineEdit\" name=\"email\""
                     ? "class=\"QLabel\" name=\"email\""
                     : std::string(edit).insert(6, "x"));
        LoginEnvironment env = environment("https://auth.example.com");
        // Just FormError is caught; an exception of another type would escape and fail the test.
        try {
            UI gate(env);
            ADD_FAILURE() << "built from an incomplete form";
        } catch (const FormError& e) {
            EXPECT_NE(std::string(e.what()).find("loginWindow.ui"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

TEST_F(LoginGate, MissingFormIsReportedInABoxAndCountsAsNotAccepted) {
    std::filesystem::remove(folder.file("loginWindow.ui"));
    LoginEnvironment env = environment("https://auth.example.com");
    QString boxText;
    // Set up before execute, because the box blocks it. Whatever modal window appears is closed,
    // so the test goes on, but only a message box fills boxText.
    ModalWatcher watcher([&boxText](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            boxText = box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
        }
        modal.close();
    });
    int argc = 0;
    EXPECT_FALSE(UI::execute(env, argc, nullptr));
    EXPECT_TRUE(boxText.contains("loginWindow.ui")) << boxText.toStdString();
}

}  // namespace
}  // namespace ratedesk
