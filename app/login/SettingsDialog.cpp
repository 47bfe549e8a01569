#include "app/login/SettingsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/http/CurlAddress.h"
#include "app/joblog/RecordUrl.h"
#include "app/system/IniFile.h"

namespace ratedesk {

namespace {

constexpr const char* authKey = "auth/base_url";
constexpr const char* databaseKey = "joblog/database_url";
constexpr const char* credentialKey = "joblog/database_auth";

QString pathText(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

std::string trimmedText(const QString& text) { return text.trimmed().toStdString(); }

}  // namespace

std::string entriesProblem(const SettingsEntries& entries) {
    if (entries.authBaseUrl.empty()) return "Enter the address of the sign-in service.";
    if (const std::string why = addressProblem(entries.authBaseUrl); !why.empty())
        return "The sign-in service address " + why + ".";
    if (entries.databaseUrl.empty()) return {};
    if (const std::string why = addressProblem(entries.databaseUrl); !why.empty())
        return "The database address " + why + ".";
    return {};
}

void saveEntries(const std::filesystem::path& file, const SettingsEntries& entries,
                 const SettingsEntries& ahead) {
    // What is set ahead of the user's file is not the user's to change here.
    SettingsEntries checked = entries;
    if (!ahead.authBaseUrl.empty()) checked.authBaseUrl = "https://set.elsewhere";
    if (!ahead.databaseUrl.empty()) checked.databaseUrl.clear();
    if (const std::string problem = entriesProblem(checked); !problem.empty())
        throw std::invalid_argument(problem);
    if (file.empty())
        throw std::runtime_error(
            "The system names no configuration folder to keep ratedesk.ini in.");
    std::vector<IniSetting> settings;
    // A value as the file has it stays as it is written there; no empty
    // line is added where the file had none.
    const IniFile before = IniFile::read(file);
    const auto keep = [&](const char* key, const std::string& value, const std::string& setAhead) {
        const std::optional<std::string> had = before.value(key);
        if (setAhead.empty() && (had ? *had != value : !value.empty()))
            settings.push_back({key, value});
    };
    keep(authKey, entries.authBaseUrl, ahead.authBaseUrl);
    keep(databaseKey, entries.databaseUrl, ahead.databaseUrl);
    keep(credentialKey, entries.databaseAuth, ahead.databaseAuth);
    if (settings.empty()) return;  // nothing changed
    try {
        updateIniFile(file, settings);
    } catch (const std::invalid_argument& e) {
        // Which value it is stays unsaid: it may be the credential.
        throw std::runtime_error(std::string("A value cannot be saved: it ") + e.what() + ".");
    }
}

SettingsDialog::SettingsDialog(QWidget* owner) : QDialog(owner), problem_(this) {
    setWindowTitle(QString::fromLatin1(titleText));
    setObjectName(QStringLiteral("settingsDialog"));
    // Its own title bar and frame, whatever its frameless owner has.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    file_ = Settings::userFile();
    QString loadProblem;
    try {
        settings_ = Settings::load();
        ahead_ = {Settings::setAheadOfUserFile(authKey), Settings::setAheadOfUserFile(databaseKey),
                  Settings::setAheadOfUserFile(credentialKey)};
    } catch (const std::exception& e) {
        loadProblem = QString::fromStdString(e.what());
    }

    auto* layout = new QVBoxLayout(this);  // owned by the dialog, as its widgets
    auto* intro = new QLabel(QStringLiteral("Where ratedesk signs you in and records its jobs: the "
                                            "addresses your IT department gives you."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* fields = new QFormLayout;
    layout->addLayout(fields);
    const auto add = [&](const char* name, const char* label, const std::string& value,
                         const std::string& ahead) -> QLineEdit& {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setText(QString::fromStdString(value));
        field->setMinimumWidth(360);
        fields->addRow(QString::fromLatin1(label), field);
        if (!ahead.empty()) {
            field->setReadOnly(true);
            const bool variable = ahead.starts_with("RATEDESK_");
            auto* note = new QLabel(variable ? QStringLiteral("Set by the environment variable %1.")
                                                   .arg(QString::fromStdString(ahead))
                                             : QStringLiteral("Set in %1, which is read first.")
                                                   .arg(pathText(std::filesystem::path(
                                                       std::u8string(ahead.begin(), ahead.end())))),
                                    this);
            note->setObjectName(QString::fromLatin1(name) + QStringLiteral("Note"));
            note->setWordWrap(true);
            fields->addRow(QString(), note);
        }
        return *field;
    };
    authBaseUrl_ =
        &add("authUrl", "Sign-in service address:", settings_.authBaseUrl, ahead_.authBaseUrl);
    authBaseUrl_->setPlaceholderText(QStringLiteral("https://sign-in.example.com"));
    databaseUrl_ =
        &add("databaseUrl", "Database address:", settings_.databaseUrl, ahead_.databaseUrl);
    databaseUrl_->setPlaceholderText(QStringLiteral("empty: jobs are kept on this computer"));
    if (const std::string shown = shownAddress(settings_.databaseUrl);
        shown != settings_.databaseUrl) {
        databaseUrlRead_ = settings_.databaseUrl;
        databaseShown_ = QString::fromStdString(shown);
        databaseUrl_->setText(databaseShown_);
        databaseUrl_->setToolTip(
            QStringLiteral("Its user part and query are kept but not shown; type the whole address "
                           "to change it."));
    }
    databaseAuth_ = &add("databaseAuth", "Database credential (optional):", settings_.databaseAuth,
                         ahead_.databaseAuth);
    databaseAuth_->setEchoMode(QLineEdit::Password);
    databaseAuth_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                       Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);

    auto* where =
        new QLabel(file_.empty() ? QStringLiteral("The system names no configuration folder.")
                                 : QStringLiteral("Kept in %1").arg(pathText(file_)),
                   this);
    where->setObjectName(QStringLiteral("settingsFile"));
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(where);

    problem_.setObjectName(QStringLiteral("problem"));
    problem_.setWordWrap(true);
    problem_.setStyleSheet(QStringLiteral("color: #c0392b"));
    problem_.setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(&problem_);
    if (loadProblem.isEmpty())
        problem_.hide();
    else
        showProblem(loadProblem);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A refusal goes as soon as the user answers it.
    for (QLineEdit* field : {authBaseUrl_, databaseUrl_, databaseAuth_})
        connect(field, &QLineEdit::textEdited, &problem_, &QLabel::hide);
    (authBaseUrl_->isReadOnly() ? databaseUrl_ : authBaseUrl_)->setFocus(Qt::OtherFocusReason);
}

void SettingsDialog::showProblem(const QString& text) {
    problem_.setText(text);
    problem_.show();
    adjustSize();
}

void SettingsDialog::save() {
    const bool databaseAsRead = !databaseUrlRead_.empty() && databaseUrl_->text() == databaseShown_;
    const SettingsEntries entries{
        trimmedText(authBaseUrl_->text()),
        databaseAsRead ? databaseUrlRead_ : trimmedText(databaseUrl_->text()),
        trimmedText(databaseAuth_->text())};
    try {
        saveEntries(file_, entries, ahead_);
        settings_ = Settings::load();
    } catch (const std::exception& e) {
        showProblem(QString::fromStdString(e.what()));
        return;
    }
    accept();
}

}  // namespace ratedesk
