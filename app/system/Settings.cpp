#include "app/system/Settings.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/system/IniFile.h"
#include "app/system/SystemServices.h"
#include "workbook/Files.h"

namespace ratedesk {

namespace {

constexpr const char* iniName = "ratedesk.ini";

// The keys that the environment overrides one by one.
struct OverriddenKey {
    const char* key;
    const char* variable;
};
constexpr OverriddenKey kOverridden[] = {
    {"joblog/database_url", "RATEDESK_DATABASE_URL"},
    {"joblog/database_auth", "RATEDESK_DATABASE_AUTH"},
    {"auth/base_url", "RATEDESK_AUTH_URL"},
    {"joblog/history_days", "RATEDESK_HISTORY_DAYS"},
};

// ratedesk.ini in the working directory, when it is there and not the
// user's own file.
std::optional<std::filesystem::path> firstFile() {
    std::error_code error;
    const auto inWorkingDir = std::filesystem::current_path(error) / iniName;
    if (error || !std::filesystem::exists(inWorkingDir, error)) return std::nullopt;
    const auto user = Settings::userFile();
    if (!user.empty() && std::filesystem::equivalent(inWorkingDir, user, error))
        return std::nullopt;
    return inWorkingDir;
}

std::vector<std::filesystem::path> iniFiles() {
    std::vector<std::filesystem::path> files;
    if (auto first = firstFile()) files.push_back(*first);
    std::error_code error;
    if (const auto user = Settings::userFile();
        !user.empty() && std::filesystem::exists(user, error))
        files.push_back(user);
    return files;
}

}  // namespace

std::filesystem::path Settings::userFile() {
    const auto configRoot = userConfigFolder();
    return configRoot.empty() ? std::filesystem::path() : configRoot / "ratedesk" / iniName;
}

std::string Settings::setAheadOfUserFile(std::string_view key) {
    for (const auto& [name, variable] : kOverridden)
        if (key == name && environmentVariable(variable)) return variable;
    if (const auto first = firstFile()) {
        const IniFile ini = IniFile::read(*first);
        // Its database address brings its credential along (none, when it
        // has none).
        if (ini.value(key) || (key == "joblog/database_auth" && ini.value("joblog/database_url")))
            return workbook::pathText(*first);
    }
    return {};
}

Settings Settings::fromSources(const std::vector<std::filesystem::path>& iniFiles,
                               const Environment& environment,
                               const std::filesystem::path& defaultDataDir) {
    Settings settings;
    std::string historyText;
    std::string historyFrom;  // where historyText was set, for a refusal
    // The last file first, so that each key ends as the first file has it.
    for (auto file = iniFiles.rbegin(); file != iniFiles.rend(); ++file) {
        const IniFile ini = IniFile::read(*file);
        const auto take = [&](const char* key, std::string& target) {
            if (auto value = ini.value(key)) target = *value;
        };
        // The credential belongs to the address beside it: a file that sets
        // the database sets both, so that one file's credential never goes
        // to the database another file names.
        if (auto url = ini.value("joblog/database_url")) {
            settings.databaseUrl = *url;
            settings.databaseAuth = ini.value("joblog/database_auth").value_or("");
        } else {
            take("joblog/database_auth", settings.databaseAuth);
        }
        take("auth/base_url", settings.authBaseUrl);
        if (auto days = ini.value("joblog/history_days")) {
            historyText = *days;
            historyFrom = "[joblog] history_days in " + file->string();
        }
    }
    const auto override = [&](const char* name, std::string& target) {
        if (auto value = environment(name)) target = *value;
    };
    override("RATEDESK_DATABASE_URL", settings.databaseUrl);
    override("RATEDESK_DATABASE_AUTH", settings.databaseAuth);
    override("RATEDESK_AUTH_URL", settings.authBaseUrl);
    if (auto value = environment("RATEDESK_HISTORY_DAYS")) {
        historyText = *value;
        historyFrom = "RATEDESK_HISTORY_DAYS";
    }
    if (!historyText.empty()) {
        // A value that is not a whole number of days keeps the default; one
        // beyond the longest history is refused, not cut to it silently.
        long long days = 0;
        const char* end = historyText.data() + historyText.size();
        const auto [stop, error] = std::from_chars(historyText.data(), end, days);
        if (stop == end &&
            ((error == std::errc::result_out_of_range && historyText.front() != '-') ||
             (error == std::errc() && days > longestHistoryDays)))
            throw std::runtime_error(historyFrom + " is " + historyText +
                                     " days, beyond the longest history of " +
                                     std::to_string(longestHistoryDays) + " days (100 years)");
        if (stop == end && error == std::errc() && days > 0)
            settings.historyDays = static_cast<int>(days);
    }
    if (auto dataDir = environment("RATEDESK_DATA_DIR"); dataDir && !dataDir->empty())
        settings.dataDir = std::filesystem::path(std::u8string(dataDir->begin(), dataDir->end()));
    else
        settings.dataDir = defaultDataDir;
    return settings;
}

Settings Settings::load() {
    const std::filesystem::path dataRoot = userDataFolder();
    const std::filesystem::path defaultDataDir =
        dataRoot.empty() ? std::filesystem::path() : dataRoot / "ratedesk";
    return fromSources(iniFiles(), environmentVariable, defaultDataDir);
}

}  // namespace ratedesk
