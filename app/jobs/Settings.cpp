/*
 * Gathers the program's settings from an ini file and the environment into one Settings value.
 * load collects the real sources (the ini file found on disk, the process environment, the user's
 * data folder) and hands them to fromSources, which does the merging and touches no global state
 * of its own. There the ini values are read first and the environment variables laid over them, so
 * the order of those two steps decides which wins.
 */
#include "app/jobs/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <string>

namespace ratedesk {

namespace {

constexpr const char* iniName = "ratedesk.ini";

std::filesystem::path toPath(const QString& text) {
    // Going through UTF-16 keeps non-ASCII folder names intact whatever the platform's narrow
    // encoding is.
    return std::filesystem::path(text.toStdU16String());
}

// The first file that exists wins outright; the two places are never merged. With neither present
// the result is empty and the settings come from the environment alone.
std::optional<std::filesystem::path> findIniFile() {
    const QString inWorkingDir = QDir::current().filePath(iniName);
    if (QFileInfo::exists(inWorkingDir)) return toPath(inWorkingDir);
    const QString configRoot =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!configRoot.isEmpty()) {
        const QString inConfig = QDir(configRoot).filePath(QStringLiteral("ratedesk/") + iniName);
        if (QFileInfo::exists(inConfig)) return toPath(inConfig);
    }
    return std::nullopt;
}

// QSettings reads an unquoted value with commas as a list.
std::string iniText(const QSettings& ini, const char* key) {
    const QVariant value = ini.value(QString::fromUtf8(key));
    // Joining with a comma restores such a value: a,b arrives as a list of two and leaves as
    // "a,b". Without this, toString on a list would give an empty text.
    if (value.type() == QVariant::StringList) return value.toStringList().join(',').toStdString();
    return value.toString().trimmed().toStdString();
}

}  // namespace

Settings Settings::fromSources(const std::optional<std::filesystem::path>& iniFile,
                               const Environment& environment,
                               const std::filesystem::path& defaultDataDir) {
    Settings settings;
    std::string historyText;
    if (iniFile) {
        const QSettings ini(QString::fromStdU16String(iniFile->u16string()), QSettings::IniFormat);
        settings.databaseUrl = iniText(ini, "joblog/database_url");
        settings.databaseAuth = iniText(ini, "joblog/database_auth");
        settings.authBaseUrl = iniText(ini, "auth/base_url");
        historyText = iniText(ini, "joblog/history_days");
    }
    const auto override = [&](const char* name, std::string& target) {
        // A variable that is set but empty still replaces the ini value, so it can blank a
        // setting.
        if (auto value = environment(name)) target = *value;
    };
    override("RATEDESK_DATABASE_URL", settings.databaseUrl);
    override("RATEDESK_DATABASE_AUTH", settings.databaseAuth);
    override("RATEDESK_AUTH_URL", settings.authBaseUrl);
    override("RATEDESK_HISTORY_DAYS", historyText);
    if (!historyText.empty()) {
        // A value that is not a whole number of days keeps the default.
        std::size_t used = 0;
        // stoi stops at the first character it cannot use, hence the check on used: "30 days"
        // gives 30 with used 2 of 7 and is ignored, as are 0 and negative numbers. Text without a
        // leading number, or one too large for int, throws and is ignored too.
        try {
            const int days = std::stoi(historyText, &used);
            if (used == historyText.size() && days > 0) settings.historyDays = days;
        } catch (const std::exception&) {
        }
    }
    // No ini key exists for the data folder, and here an empty variable counts as unset.
    if (auto dataDir = environment("RATEDESK_DATA_DIR"); dataDir && !dataDir->empty())
        settings.dataDir = std::filesystem::path(*dataDir);
    else
        settings.dataDir = defaultDataDir;
    return settings;
}

Settings Settings::load() {
    const auto environment = [](const char* name) -> std::optional<std::string> {
        if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
        return qgetenv(name).toStdString();
    };
    const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without a data root the path stays empty instead of becoming a relative "ratedesk" folder.
    const std::filesystem::path defaultDataDir =
        dataRoot.isEmpty() ? std::filesystem::path() : toPath(dataRoot) / "ratedesk";
    return fromSources(findIniFile(), environment, defaultDataDir);
}

}  // namespace ratedesk
