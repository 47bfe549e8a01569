#pragma once

#include <filesystem>
#include <string>

namespace ratedesk {

// Settings from ratedesk.ini (working directory first, then the user's
// configuration folder), each overridden by its environment variable.
// There are no built-in values.
struct Settings {
    std::string databaseUrl;   // [joblog] database_url, RATEDESK_DATABASE_URL
    std::string databaseAuth;  // [joblog] database_auth, RATEDESK_DATABASE_AUTH; a secret
    std::string authBaseUrl;   // [auth] base_url, RATEDESK_AUTH_URL
    std::filesystem::path dataDir;  // RATEDESK_DATA_DIR, else the user's data folder

    static Settings load();
};

}  // namespace ratedesk
