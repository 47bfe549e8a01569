#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ratedesk {

// The longest local history of delivered job records, in days (100 years).
inline constexpr int longestHistoryDays = 36500;

// Settings from ratedesk.ini, each key overridden by its environment
// variable. Two files are read, key by key: the one in the working
// directory (for the Start menu's entry on Windows the install folder,
// where an installer's roll-out puts it) ahead of the user's own in the
// user's configuration folder, which the gate's Settings dialog writes.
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

    // ratedesk.ini in the user's configuration folder (whether it exists or
    // not); empty when the system names no such folder.
    static std::filesystem::path userFile();
    // What sets the key ("auth/base_url") ahead of the user's file: its
    // environment variable's name, or the path of the file read first;
    // empty when nothing does.
    static std::string setAheadOfUserFile(std::string_view key);

    // What load() reads, made explicit: the INI files (each key from the
    // first that has it), the environment lookup and the data folder to use
    // when none is set.
    using Environment = std::function<std::optional<std::string>(const char* name)>;
    static Settings fromSources(const std::vector<std::filesystem::path>& iniFiles,
                                const Environment& environment,
                                const std::filesystem::path& defaultDataDir);
    static Settings fromSources(const std::optional<std::filesystem::path>& iniFile,
                                const Environment& environment,
                                const std::filesystem::path& defaultDataDir) {
        return fromSources(iniFile ? std::vector{*iniFile} : std::vector<std::filesystem::path>{},
                           environment, defaultDataDir);
    }
};

}  // namespace ratedesk
