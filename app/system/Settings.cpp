#include "app/system/Settings.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/system/IniFile.h"
#include "app/system/SystemServices.h"

namespace ratedesk {

namespace {

constexpr const char* iniName = "ratedesk.ini";

std::optional<std::filesystem::path> findIniFile() {
    std::error_code error;
    const auto inWorkingDir = std::filesystem::current_path(error) / iniName;
    if (!error && std::filesystem::exists(inWorkingDir, error)) return inWorkingDir;
    const auto configRoot = userConfigFolder();
    if (!configRoot.empty()) {
        const auto inConfig = configRoot / "ratedesk" / iniName;
        if (std::filesystem::exists(inConfig, error)) return inConfig;
    }
    return std::nullopt;
}

}  // namespace

Settings Settings::fromSources(const std::optional<std::filesystem::path>& iniFile,
                               const Environment& environment,
                               const std::filesystem::path& defaultDataDir) {
    Settings settings;
    std::string historyText;
    std::string historyFrom;  // where historyText was set, for a refusal
    if (iniFile) {
        const IniFile ini = IniFile::read(*iniFile);
        settings.databaseUrl = ini.value("joblog/database_url").value_or("");
        settings.databaseAuth = ini.value("joblog/database_auth").value_or("");
        settings.authBaseUrl = ini.value("auth/base_url").value_or("");
        historyText = ini.value("joblog/history_days").value_or("");
        historyFrom = "[joblog] history_days in " + iniFile->string();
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
    return fromSources(findIniFile(), environmentVariable, defaultDataDir);
}

}  // namespace ratedesk
