#pragma once

#include <QDialog>
#include <QLabel>
#include <filesystem>
#include <string>

#include "app/system/Settings.h"

class QLineEdit;

namespace ratedesk {

// What the Settings dialog saves: the addresses and the database's
// credential, as typed (blanks around them go, as reading them would drop
// them).
struct SettingsEntries {
    std::string authBaseUrl;
    std::string databaseUrl;
    std::string databaseAuth;  // a secret: never logged or shown
};

// Why the entries cannot be saved, in the words the dialog shows; empty
// when they can. The sign-in address is needed; the database's may be left
// empty (the journal on this computer is then the job log); each address
// must be one a request of ours may go to (https://, or plain http:// to
// this computer).
std::string entriesProblem(const SettingsEntries& entries);

// Writes the entries into the user's ratedesk.ini (file), keeping what else
// it holds; keys that a file read first or an environment variable sets
// are left alone (ahead names, for each of the three, what sets it; empty:
// nothing). Throws with the cause when the entries are refused
// (entriesProblem) or the file cannot be written.
void saveEntries(const std::filesystem::path& file, const SettingsEntries& entries,
                 const SettingsEntries& ahead);

// The gate's Settings dialog: the sign-in service's address, the
// database's and its optional credential (a password field), saved into
// the user's own ratedesk.ini. A field that a file read first or an
// environment variable sets shows that value, read only, and says where it
// is set. A database address's user part and query (credentials) are not
// shown; left as shown, the address is kept whole. Save refuses entries with their cause shown in
// the dialog, which stays open; once saved, settings() holds what the program now reads.
class SettingsDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char* titleText = "Settings";

    explicit SettingsDialog(QWidget* owner);

    // The settings as read after Save (before it: as read when opened).
    const Settings& settings() const { return settings_; }
    const QLabel& problemLabel() const { return problem_; }

  private slots:
    void save();

  private:
    void showProblem(const QString& text);

    Settings settings_;
    // The database address as read, when what the field shows of it
    // (databaseShown_) leaves out a user part or query: kept unless the
    // field is changed.
    std::string databaseUrlRead_;
    QString databaseShown_;
    std::filesystem::path file_;
    SettingsEntries ahead_;
    QLineEdit* authBaseUrl_ = nullptr;
    QLineEdit* databaseUrl_ = nullptr;
    QLineEdit* databaseAuth_ = nullptr;
    QLabel problem_;
};

}  // namespace ratedesk
