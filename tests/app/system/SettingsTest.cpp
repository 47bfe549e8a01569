/*
 * Checks which source each setting is taken from: ini files in their given order, environment
 * variables over them, and a default data folder. Settings::fromSources gets its variables through
 * a lookup function, so those checks do not depend on the real environment. Settings::load,
 * userFile and setAheadOfUserFile work on the process's own directory and variables, which the
 * tests change through scoped objects that have to live until the last such call. That state
 * belongs to the whole process, so these tests must not run on parallel threads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/system/Settings.h"
#include "tests/support/Processes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingDirectory.h"

namespace ratedesk {
namespace {

using test::kConfigVariable;

TEST(Settings, ReadsTheIniFileAndLetsTheEnvironmentOverride) {
    const auto ini = std::filesystem::path(RATEDESK_FIXTURES_DIR) / "app" / "ratedesk.ini";
    const std::map<std::string, std::string> none;
    const std::map<std::string, std::string> overrides{
        {"RATEDESK_DATABASE_URL", "http://127.0.0.1:9/"},
        {"RATEDESK_AUTH_URL", "http://127.0.0.1:10"},
        {"RATEDESK_DATA_DIR", "/tmp/desk-data"}};
    // Makes a lookup from a map. The returned function holds the map by reference, so it must be
    // given a named one that outlives it, never a temporary.
    const auto lookup = [](const std::map<std::string, std::string>& values) {
        return [&values](const char* name) -> std::optional<std::string> {
            const auto found = values.find(name);
            // nullopt says that the variable is not set, which leaves the value to the files.
            if (found == values.end()) return std::nullopt;
            return found->second;
        };
    };

    // The last argument is the data folder to use when no source names one.
    const Settings fromFile = Settings::fromSources(ini, lookup(none), "/default/data");
    EXPECT_EQ(fromFile.databaseUrl, "https://rates-desk.example.firebaseio.com/");
    EXPECT_EQ(fromFile.databaseAuth, "token,with,commas");
    EXPECT_EQ(fromFile.authBaseUrl, "https://auth.example");
    EXPECT_EQ(fromFile.dataDir, "/default/data");

    // The database address now comes from the environment, yet the file's credential still
    // applies. The rule tying a credential to its address, tested at the end, is between files.
    const Settings overridden = Settings::fromSources(ini, lookup(overrides), "/default/data");
    EXPECT_EQ(overridden.databaseUrl, "http://127.0.0.1:9/");
    EXPECT_EQ(overridden.databaseAuth, "token,with,commas");
    EXPECT_EQ(overridden.authBaseUrl, "http://127.0.0.1:10");
    EXPECT_EQ(overridden.dataDir, "/tmp/desk-data");

    // Having no file at all is allowed and leaves the settings empty instead of failing.
    const Settings nothing = Settings::fromSources(std::nullopt, lookup(none), "/d");
    EXPECT_EQ(nothing.databaseUrl, "");
    EXPECT_EQ(nothing.databaseAuth, "");
    EXPECT_EQ(nothing.authBaseUrl, "");
}

// Beyond the longest history the cut-off would leave the clock's range; such
// a value is refused with where it came from, not pruned by.
TEST(Settings, AHistoryBeyondItsLimitIsRefused) {
    const test::TempFolder folder;
    const auto ini = folder.path() / "ratedesk.ini";
    const auto none = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    struct Case {
        // Kept as text so that numbers too large for any integer type can be tried and compared
        // with the message as written.
        const char* days;
        std::optional<int> kept;  // nothing: refused
    };
    // 36500 is the last value taken and 36501 the first refused. Twenty nines overflow 64 bits and
    // must still count as too long rather than as unreadable. The same number with a minus sign, 0
    // and a word all fall back to 90 days.
    const Case cases[] = {{"36500", 36500},
                          {"30", 30},
                          {"36501", std::nullopt},
                          {"999999", std::nullopt},
                          {"99999999999999999999", std::nullopt},
                          {"-99999999999999999999", 90},
                          {"0", 90},
                          {"ninety", 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        // With a byte-order mark before its first section, as PowerShell writes.
        std::ofstream(ini, std::ios::binary | std::ios::trunc)
            << "\xef\xbb\xbf[joblog]\ndatabase_url=https://db.example/\nhistory_days=" << c.days
            << "\n";
        // The database address is checked as well, because it stands right after the byte-order
        // mark's section: if the mark hid [joblog], a fallback to 90 days could still look right.
        if (c.kept) {
            const Settings settings = Settings::fromSources(ini, none, "/d");
            EXPECT_EQ(settings.historyDays, *c.kept);
            EXPECT_EQ(settings.databaseUrl, "https://db.example/");
            continue;
        }
        try {
            Settings::fromSources(ini, none, "/d");
            ADD_FAILURE() << "taken";
        } catch (const std::runtime_error& e) {
            // The whole message is compared. It repeats the digits from the file, so an
            // overflowing number is shown in full and not cut to a limit.
            EXPECT_EQ(std::string(e.what()), "[joblog] history_days in " + ini.string() + " is " +
                                                 c.days +
                                                 " days, beyond the longest history of 36500 "
                                                 "days (100 years)");
        }
        // The same number given through the variable, without any file, has to be refused too.
        const auto fromEnvironment = [&](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "RATEDESK_HISTORY_DAYS") return c.days;
            return std::nullopt;
        };
        EXPECT_THROW(Settings::fromSources(std::nullopt, fromEnvironment, "/d"),
                     std::runtime_error);
    }
}

// The working directory's file (the install folder's, from an installer's
// roll-out) comes first key by key; the user's own file fills in the rest,
// and the environment overrides both.
TEST(Settings, TheFileReadFirstWinsKeyByKeyOverTheUsersOwn) {
    const test::TempFolder folder;
    const auto install = folder.path() / "install";
    const auto config = folder.path() / "config";
    std::filesystem::create_directories(install);
    std::filesystem::create_directories(config / "ratedesk");
    std::ofstream(install / "ratedesk.ini") << "[auth]\nbase_url=https://rollout.example\n";
    std::ofstream(config / "ratedesk" / "ratedesk.ini")
        << "[auth]\nbase_url=https://mine.example\n[joblog]\ndatabase_url=https://db.example\n"
           "database_auth=secret\nhistory_days=7\n";
    const auto none = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    // The first path wins for base_url, the one key both files set; the other three are found just
    // in the second.
    const Settings both = Settings::fromSources(
        {install / "ratedesk.ini", config / "ratedesk" / "ratedesk.ini"}, none, "/d");
    EXPECT_EQ(both.authBaseUrl, "https://rollout.example");
    EXPECT_EQ(both.databaseUrl, "https://db.example");
    EXPECT_EQ(both.databaseAuth, "secret");
    EXPECT_EQ(both.historyDays, 7);

    const test::WorkingDirectory inInstall(install);
    // The variable moves the user's folder into the temporary one, so the real settings are not
    // read. The two variables set to nullopt below are cleared, since a value left in the tester's
    // environment would override the files.
    const test::ScopedEnvironment setConfig(kConfigVariable, config.string());
    const test::ScopedEnvironment noAuth("RATEDESK_AUTH_URL", std::nullopt);
    const test::ScopedEnvironment noDatabase("RATEDESK_DATABASE_URL", std::nullopt);
    const test::ScopedEnvironment byVariable("RATEDESK_DATABASE_AUTH", "from-variable");
    EXPECT_EQ(Settings::userFile(), config / "ratedesk" / "ratedesk.ini");
    const Settings loaded = Settings::load();
    EXPECT_EQ(loaded.authBaseUrl, "https://rollout.example");
    EXPECT_EQ(loaded.databaseUrl, "https://db.example");
    EXPECT_EQ(loaded.databaseAuth, "from-variable");
    // Names what outranks the user's file for a key: the path of a file, the name of a variable,
    // or an empty string when nothing does.
    EXPECT_EQ(Settings::setAheadOfUserFile("auth/base_url"), (install / "ratedesk.ini").string());
    EXPECT_EQ(Settings::setAheadOfUserFile("joblog/database_url"), "");
    EXPECT_EQ(Settings::setAheadOfUserFile("joblog/database_auth"), "RATEDESK_DATABASE_AUTH");

    // Started in the user's own folder, that file is read once, as the user's.
    const test::WorkingDirectory inConfig(config / "ratedesk");
    // The working directory's file and the user's are now the same one. It must not be reported as
    // ahead of itself, and the roll-out's address no longer applies.
    EXPECT_EQ(Settings::setAheadOfUserFile("auth/base_url"), "");
    EXPECT_EQ(Settings::load().authBaseUrl, "https://mine.example");
}

// A database address comes with the credential of its own file: the user's
// credential is never sent to a database the roll-out names.
TEST(Settings, ADatabaseAddressTakesOnlyTheCredentialOfItsOwnFile) {
    const test::TempFolder folder;
    const auto install = folder.path() / "install";
    const auto config = folder.path() / "config";
    std::filesystem::create_directories(install);
    std::filesystem::create_directories(config / "ratedesk");
    const auto user = config / "ratedesk" / "ratedesk.ini";
    std::ofstream(user) << "[joblog]\ndatabase_url=https://mine.example\ndatabase_auth=secret\n";
    const auto none = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    struct Case {
        const char* installFile;
        const char* url;
        const char* credential;
    };
    // The first case is the one that matters most: the roll-out names a database without a
    // credential, so the result is empty and not "secret". In the third it sets a credential but
    // no address, so "theirs" goes with the user's own database.
    for (const Case& c : {
             Case{"[joblog]\ndatabase_url=https://rollout.example\n", "https://rollout.example",
                  ""},
             Case{"[joblog]\ndatabase_url=https://rollout.example\ndatabase_auth=theirs\n",
                  "https://rollout.example", "theirs"},
             Case{"[joblog]\ndatabase_auth=theirs\n", "https://mine.example", "theirs"},
             Case{"[auth]\nbase_url=https://rollout.example\n", "https://mine.example", "secret"},
         }) {
        SCOPED_TRACE(c.installFile);
        // Truncated for each case, so no key from the previous one remains.
        std::ofstream(install / "ratedesk.ini", std::ios::trunc) << c.installFile;
        const Settings settings =
            Settings::fromSources({install / "ratedesk.ini", user}, none, "/d");
        EXPECT_EQ(settings.databaseUrl, c.url);
        EXPECT_EQ(settings.databaseAuth, c.credential);
    }

    // The dialog shows the credential as set by the file that sets the address.
    std::ofstream(install / "ratedesk.ini", std::ios::trunc)
        << "[joblog]\ndatabase_url=https://rollout.example\n";
    const test::WorkingDirectory inInstall(install);
    const test::ScopedEnvironment setConfig(kConfigVariable, config.string());
    const test::ScopedEnvironment noDatabase("RATEDESK_DATABASE_URL", std::nullopt);
    const test::ScopedEnvironment noCredential("RATEDESK_DATABASE_AUTH", std::nullopt);
    // The install file has no database_auth line, yet it is named as what decides the credential,
    // because it sets the address. Writing one to the user's file would have no effect.
    EXPECT_EQ(Settings::setAheadOfUserFile("joblog/database_auth"),
              (install / "ratedesk.ini").string());
    // The empty credential also holds through load(), although the user's file still contains
    // "secret".
    EXPECT_EQ(Settings::load().databaseAuth, "");
}

}  // namespace
}  // namespace ratedesk
