#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace ratedesk {

// The longest local history of delivered job records, in days (100 years).
inline constexpr int longestHistoryDays = 36500;

// Settings from ratedesk.ini (working directory first, then the user's
// configuration folder), each overridden by its environment variable.
// There are no built-in values. A settings file that cannot be read (not a
// regular file, too large) or a history_days beyond longestHistoryDays is
// refused: load() throws, naming the file or the variable.
struct Settings {
    std::string databaseUrl;        // [joblog] database_url, RATEDESK_DATABASE_URL
    std::string databaseAuth;       // [joblog] database_auth, RATEDESK_DATABASE_AUTH; a secret
    std::string authBaseUrl;        // [auth] base_url, RATEDESK_AUTH_URL
    std::filesystem::path dataDir;  // RATEDESK_DATA_DIR, else the user's data folder
    int historyDays = 90;           // [joblog] history_days, RATEDESK_HISTORY_DAYS

    static Settings load();

    // What load() reads, made explicit: the INI file (if any), the
    // environment lookup and the data folder to use when none is set.
    using Environment = std::function<std::optional<std::string>(const char* name)>;
    static Settings fromSources(const std::optional<std::filesystem::path>& iniFile,
                                const Environment& environment,
                                const std::filesystem::path& defaultDataDir);
};

}  // namespace ratedesk
