/*
 * Checks how settings are put together from an ini file, the environment and a default data
 * folder. The environment is passed in as a lookup function, so plain maps stand for it here. The
 * same fixture file is read with an empty map and then with a filled one, and the difference
 * between the two results shows which source wins.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/system/Settings.h"

namespace ratedesk {
namespace {

TEST(Settings, ReadsTheIniFileAndLetsTheEnvironmentOverride) {
    const auto ini = std::filesystem::path(RATEDESK_FIXTURES_DIR) / "app" / "ratedesk.ini";
    const std::map<std::string, std::string> none;
    const std::map<std::string, std::string> overrides{
        {"RATEDESK_DATABASE_URL", "http://127.0.0.1:9/"},
        {"RATEDESK_AUTH_URL", "http://127.0.0.1:10"},
        {"RATEDESK_DATA_DIR", "/tmp/desk-data"}};
    // The returned function keeps a reference to the map, so the map must outlive it; passing a
    // temporary would leave it dangling. nullopt means the variable is not set.
    const auto lookup = [](const std::map<std::string, std::string>& values) {
        return [&values](const char* name) -> std::optional<std::string> {
            const auto found = values.find(name);
            if (found == values.end()) return std::nullopt;
            return found->second;
        };
    };

    const Settings fromFile = Settings::fromSources(ini, lookup(none), "/default/data");
    EXPECT_EQ(fromFile.databaseUrl, "https://rates-desk.example.firebaseio.com/");
    EXPECT_EQ(fromFile.databaseAuth, "token,with,commas");
    EXPECT_EQ(fromFile.authBaseUrl, "https://auth.example");
    EXPECT_EQ(fromFile.dataDir, "/default/data");

    const Settings overridden = Settings::fromSources(ini, lookup(overrides), "/default/data");
    EXPECT_EQ(overridden.databaseUrl, "http://127.0.0.1:9/");
    // Not among the overrides, so the file's value stays: each setting is overridden on its own.
    EXPECT_EQ(overridden.databaseAuth, "token,with,commas");
    EXPECT_EQ(overridden.authBaseUrl, "http://127.0.0.1:10");
    EXPECT_EQ(overridden.dataDir, "/tmp/desk-data");

    // Having no ini file is allowed and leaves the texts empty.
    const Settings nothing = Settings::fromSources(std::nullopt, lookup(none), "/d");
    EXPECT_EQ(nothing.databaseUrl, "");
    EXPECT_EQ(nothing.databaseAuth, "");
    EXPECT_EQ(nothing.authBaseUrl, "");
}

}  // namespace
}  // namespace ratedesk
