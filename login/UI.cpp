/*
 * Runs the sign-in window and tells the caller whether the login was accepted. The constructor
 * loads the form and connects its buttons; a click on pushButton_ runs clickedBtn, which signs in,
 * and then button_clicked, which fills message_. The two share problem_, where an empty text
 * stands for the general invalid-login message. An accepted login sets auth, is recorded and
 * closes the window.
 */
#include "login/UI.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <iostream>
#include <memory>

#include "app/forms/FormLoader.h"
#include "app/jobs/JobLog.h"
#include "app/jobs/JobRecords.h"

namespace ratedesk {

namespace {

const QString loginForm = QString::fromLatin1(UI::formFile);

// Holds the UTF-8 bytes of a secret and overwrites them when done.
class WipedBytes {
  public:
    explicit WipedBytes(const QString& text) : bytes_(text.toUtf8()) {}
    ~WipedBytes() { bytes_.fill('\0'); }
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    // The view points into bytes_, so it must not outlive this object.
    std::string_view view() const { return {bytes_.constData(), std::size_t(bytes_.size())}; }

  private:
    QByteArray bytes_;
};

}  // namespace

UI::UI(LoginEnvironment& environment) : environment_(environment), message_(this) {
    QWidget& form = loadForm(loginForm, *this);
    setCentralWidget(&form);
    setGeometry(1020, 100, 341, 501);
    // On Windows, Qt gives a translucent background only to a frameless window. Without a frame
    // there is no title-bar close button either, so the form's cls button does that work.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(form.windowTitle());

    password_ = &formWidget<QLineEdit>(form, loginForm, "password");
    email_ = &formWidget<QLineEdit>(form, loginForm, "email");
    pushButton_ = &formWidget<QPushButton>(form, loginForm, "pushButton");
    auto& cls = formWidget<QAbstractButton>(form, loginForm, "cls");

    connect(&cls, &QAbstractButton::clicked, this, &UI::Btnclose);
    connect(pushButton_, &QPushButton::clicked, this, &UI::clickedBtn);
    // Qt runs the slots of one signal in the order they were connected, so clickedBtn has set
    // problem_ before button_clicked reads it. With the two swapped, a click would show the
    // problem of the click before.
    connect(pushButton_, &QPushButton::clicked, this, &UI::button_clicked);
    pushButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    initUI();
}

void UI::initUI() {
    message_.setText(QString());
    message_.adjustSize();
    message_.move(0, 0);
    message_.raise();  // made before the form, so above it only once raised
}

void UI::Btnclose() { close(); }

void UI::clickedBtn() {
    problem_.clear();
    const std::string user = email_->text().toStdString();
    SignInResult result;
    {
        // The inner block ends the password's life as soon as signIn returns or throws, which
        // wipes the bytes before anything else is done with the result.
        const WipedBytes password(password_->text());
        result =
            signIn(environment_.authBaseUrl, user, password.view(), environment_.signInOptions);
    }
    auth = result.accepted();
    if (!auth) {
        problem_ = QString::fromStdString(result.problem);
        return;
    }
    recordLogin(user);
    close();
}

void UI::recordLogin(const std::string& user) {
    // The service has accepted the login: a record that cannot be journaled
    // must not lock the user out.
    try {
        // The path and the record are built inside the try as well, so a std::exception from
        // machineId or timestampNow is also just reported.
        environment_.log.push(recordPath(loginPathPrefix, environment_.machineId()),
                              loginRecord(environment_.timestampNow(), user));
    } catch (const std::exception& e) {
        std::cerr << "ratedesk: the login could not be recorded: " << e.what() << std::endl;
    }
}

void UI::button_clicked() {
    const QFont font(QStringLiteral("Raleway-Medium.ttf"), 9);
    message_.setText(problem_.isEmpty() ? QString::fromLatin1(invalidLoginText) : problem_);
    message_.setFont(font);
    message_.setStyleSheet(QStringLiteral("color: red"));
    repaint();
    message_.move(65, 264);
    // Sized last, because the text and the font set above both change the size the label needs.
    message_.adjustSize();
}

bool UI::execute(LoginEnvironment& environment, int& argc, char** argv) {
    bool accepted = false;
    // The cast relies on the widget being the UI made by the first callback. If the second
    // callback never runs, accepted stays false.
    runWindow(
        argc, argv, [&] { return std::make_unique<UI>(environment); },
        [&](QWidget& gate) { accepted = static_cast<UI&>(gate).loginAccepted(); });
    return accepted;
}

}  // namespace ratedesk
