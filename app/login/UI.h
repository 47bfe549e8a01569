#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/login/AuthClient.h"

class QLineEdit;

namespace ratedesk {

class JobLog;

// What the login gate needs from the rest of the program.
struct LoginEnvironment {
    std::string authBaseUrl;  // [auth] base_url / RATEDESK_AUTH_URL
    JobLog& log;
    std::function<std::string()> machineId;
    std::function<std::string()> timestampNow;  // timestamp text of this moment
    SignInOptions signInOptions = {};
    // The program's own gate opens the Settings dialog by itself when no
    // sign-in service is configured (a first start); tests of the gate
    // alone leave it closed.
    bool openSettingsWhenUnconfigured = false;
};

// The login gate, built from loginWindow.ui in the working directory.
class UI : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr const char* formFile = "loginWindow.ui";
    static constexpr const char* invalidLoginText = "Invalid username or password";

    static constexpr const char* signingInText = "Signing in\u2026";
    static constexpr const char* settingsLinkText = "Settings\u2026";

    // Throws FormError when the form is missing or incomplete.
    explicit UI(LoginEnvironment& environment);
    // An attempt still running is abandoned.
    ~UI() override;

    // Runs the gate on the running application object (or on one made from
    // argc/argv) until it closes; true when a login was accepted. A gate
    // that cannot be built is reported and counts as not accepted.
    static bool execute(LoginEnvironment& environment, int& argc, char** argv);

    bool loginAccepted() const { return auth; }
    bool signingIn() const { return attempt_.joinable(); }
    const QLabel& messageLabel() const { return message_; }
    // The link to the Settings dialog, in the form's empty foot.
    QPushButton& settingsLink() { return settingsLink_; }

  signals:
    // An attempt has been decided and its outcome shown (or the gate closed).
    void signInFinished();

  private slots:
    void Btnclose();
    void clickedBtn();
    void button_clicked();
    void clearRefusal();
    // Opens the Settings dialog, owned by the gate; once it saved, the next
    // attempt signs in with the address it gave.
    void openSettings();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void initUI();
    void placeSettingsLink();
    static void dimPlaceholder(QWidget& field);
    // On the attempt's thread, once the service has accepted.
    void recordLogin(const std::string& user);
    void finishSignIn(const SignInResult& result);
    void abandonAttempt();

    LoginEnvironment& environment_;
    QLineEdit* password_ = nullptr;
    QLineEdit* email_ = nullptr;
    QPushButton* pushButton_ = nullptr;
    QLabel message_;            // the window's own child, not part of the form
    QPushButton settingsLink_;  // the same
    bool shownBefore_ = false;
    bool auth = false;  // the login result flag
    // Why the last attempt could not be decided; empty after a plain answer.
    QString problem_;
    // The request runs off the GUI thread, so the window stays alive.
    std::thread attempt_;
    std::shared_ptr<std::atomic<bool>> abandoned_;
};

}  // namespace ratedesk
