#include "app/login/UI.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <iostream>
#include <memory>

#include "app/forms/FormLoader.h"
#include "app/forms/WindowChrome.h"
#include "app/forms/WindowLoop.h"
#include "app/joblog/JobLog.h"
#include "app/jobs/JobRecords.h"
#include "app/login/SettingsDialog.h"

namespace ratedesk {

namespace {

const QString loginForm = QString::fromLatin1(UI::formFile);

// Light enough on the dark panel, and for the placeholders dimmer than typed
// text but still readable (both above the 4.5:1 contrast of WCAG AA).
const QColor kProgressColour(0xec, 0xf0, 0xf1);
const QColor kPlaceholderColour(0x8a, 0x97, 0xa6);

// Holds the UTF-8 bytes of a secret and overwrites them when done.
class WipedBytes {
  public:
    explicit WipedBytes(const QString& text) : bytes_(text.toUtf8()) {}
    ~WipedBytes() { bytes_.fill('\0'); }
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    std::string_view view() const { return {bytes_.constData(), std::size_t(bytes_.size())}; }

  private:
    QByteArray bytes_;
};

}  // namespace

UI::UI(LoginEnvironment& environment)
    : environment_(environment), message_(this), settingsLink_(this) {
    const Form form = loadWindowForm(loginForm, *this);

    password_ = &form.widget<QLineEdit>("password");
    email_ = &form.widget<QLineEdit>("email");
    pushButton_ = &form.widget<QPushButton>("pushButton");
    auto& cls = form.widget<QAbstractButton>("cls");

    connect(&cls, &QAbstractButton::clicked, this, &UI::Btnclose);
    connect(pushButton_, &QPushButton::clicked, this, &UI::clickedBtn);
    // Enter in either field signs in, as the button does.
    for (QLineEdit* field : {email_, password_})
        connect(field, &QLineEdit::returnPressed, pushButton_, [this] {
            if (pushButton_->isEnabled()) pushButton_->click();
        });
    // A refusal stays only until the user answers it: a second one is then
    // seen to come.
    for (QLineEdit* field : {email_, password_})
        connect(field, &QLineEdit::textEdited, this, &UI::clearRefusal);
    enableHeaderDrag(*this);
    pushButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The style sheet gives placeholders the colour of typed text, so empty
    // fields would look filled in. It sets the fields' palettes again on
    // every repolish (focus changes among them), so each time the
    // placeholder's colour is put back.
    for (QLineEdit* field : {email_, password_}) {
        field->installEventFilter(this);
        dimPlaceholder(*field);
    }
    // The user can type at once.
    email_->setFocus(Qt::OtherFocusReason);
    initUI();
    placeSettingsLink();
}

void UI::placeSettingsLink() {
    // A link, as sign-in windows offer their options below the button: in
    // the panel's empty foot, aligned with the field labels, so nothing of
    // the form moves.
    settingsLink_.setObjectName(QStringLiteral("settingsLink"));
    settingsLink_.setText(QString::fromUtf8(settingsLinkText));
    settingsLink_.setFlat(true);
    settingsLink_.setCursor(Qt::PointingHandCursor);
    settingsLink_.setToolTip(QStringLiteral("The sign-in service's and the database's addresses"));
    settingsLink_.setStyleSheet(
        QStringLiteral(
            "QPushButton { color: %1; background: transparent; border: none; padding: 2px 0;"
            " font-size: 9pt; text-decoration: underline; }"
            " QPushButton:hover, QPushButton:focus { color: #1abc9c; }")
            .arg(kPlaceholderColour.name()));
    settingsLink_.adjustSize();
    settingsLink_.move(44, 497 - 16 - settingsLink_.height());
    settingsLink_.raise();
    QWidget::setTabOrder(pushButton_, &settingsLink_);
    connect(&settingsLink_, &QPushButton::clicked, this, &UI::openSettings);
}

void UI::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownBefore_) return;
    shownBefore_ = true;
    // Once the gate is on the screen, so that the dialog opens over it.
    if (environment_.openSettingsWhenUnconfigured && environment_.authBaseUrl.empty())
        QMetaObject::invokeMethod(this, &UI::openSettings, Qt::QueuedConnection);
}

void UI::openSettings() {
    for (const SettingsDialog* open : findChildren<SettingsDialog*>())
        if (open->isVisible()) return;        // one at a time (a closed one goes later)
    auto* dialog = new SettingsDialog(this);  // owned by the gate, gone when closed
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        environment_.authBaseUrl = dialog->settings().authBaseUrl;
        clearRefusal();
        email_->setFocus(Qt::OtherFocusReason);
    });
    dialog->open();
}

void UI::initUI() {
    message_.setText(QString());
    message_.adjustSize();
    message_.move(0, 0);
    message_.raise();  // made before the form, so above it only once raised
}

void UI::dimPlaceholder(QWidget& field) {
    if (field.palette().color(QPalette::PlaceholderText) == kPlaceholderColour) return;
    QPalette palette = field.palette();
    palette.setColor(QPalette::PlaceholderText, kPlaceholderColour);
    field.setPalette(palette);
}

bool UI::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::Polish) {
        for (QLineEdit* field : {email_, password_})
            if (watched == field) dimPlaceholder(*field);
    }
    return QMainWindow::eventFilter(watched, event);
}

void UI::Btnclose() { close(); }

void UI::clearRefusal() {
    if (attempt_.joinable() || message_.text().isEmpty()) return;  // "Signing in…" stays
    message_.clear();
    message_.adjustSize();
}

UI::~UI() { abandonAttempt(); }

void UI::abandonAttempt() {
    if (!attempt_.joinable()) return;
    abandoned_->store(true);
    attempt_.join();  // libcurl notices within about a second
}

void UI::clickedBtn() {
    if (attempt_.joinable()) return;  // one attempt at a time
    problem_.clear();
    pushButton_->setEnabled(false);
    message_.setStyleSheet(QStringLiteral("color: %1").arg(kProgressColour.name()));
    message_.setText(QString::fromUtf8(signingInText));
    message_.move(65, 264);
    message_.adjustSize();

    abandoned_ = std::make_shared<std::atomic<bool>>(false);
    SignInOptions options = environment_.signInOptions;
    options.abandoned = abandoned_.get();
    auto password = std::make_shared<WipedBytes>(password_->text());
    attempt_ =
        std::thread([this, user = email_->text().toStdString(), baseUrl = environment_.authBaseUrl,
                     options, password = std::move(password), abandoned = abandoned_] {
            const SignInResult result = signIn(baseUrl, user, password->view(), options);
            if (abandoned->load()) return;
            // Here too, the journal's wait for another process's lock.
            if (result.accepted()) recordLogin(user);
            // Joined before the window goes, so the window is still there.
            QMetaObject::invokeMethod(
                this, [this, result] { finishSignIn(result); }, Qt::QueuedConnection);
        });
}

void UI::finishSignIn(const SignInResult& result) {
    if (attempt_.joinable()) attempt_.join();
    pushButton_->setEnabled(true);
    auth = result.accepted();
    if (!auth) {
        problem_ = QString::fromStdString(result.problem);
        button_clicked();
        emit signInFinished();
        return;
    }
    emit signInFinished();
    close();
}

// On the attempt's thread.
void UI::recordLogin(const std::string& user) {
    // The service has accepted the login: a record that cannot be journaled
    // must not lock the user out.
    try {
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
    message_.adjustSize();
}

bool UI::execute(LoginEnvironment& environment, int& argc, char** argv) {
    bool accepted = false;
    runWindow(
        argc, argv, [&] { return std::make_unique<UI>(environment); },
        [&](QWidget& gate) { accepted = static_cast<UI&>(gate).loginAccepted(); });
    return accepted;
}

}  // namespace ratedesk
