// Pure parts of the job log: timestamp text, machine id, push ids, URLs,
// member names and settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/joblog/JobLog.h"
#include "app/joblog/PushId.h"
#include "app/joblog/Timestamp.h"
#include "app/jobs/JobRecords.h"
#include "app/system/MachineId.h"
#include "app/system/Settings.h"
#include "tests/support/Processes.h"
#include "tests/support/TempFolder.h"

namespace ratedesk {
namespace {

TEST(TimestampText, FormatsWithAndWithoutFraction) {
    struct Case {
        LocalTime time;
        const char* text;
    };
    // The fraction has six digits, so 120 microseconds print as .000120, and it is left out when
    // it is zero. The year is padded to four digits: 999 gives 0999.
    const Case cases[] = {
        {{2021, 3, 4, 9, 15, 2, 120}, "2021-03-04 09:15:02.000120"},
        {{2021, 3, 4, 9, 15, 2, 0}, "2021-03-04 09:15:02"},
        {{2021, 12, 31, 23, 59, 59, 999999}, "2021-12-31 23:59:59.999999"},
        {{999, 1, 1, 0, 0, 0, 100000}, "0999-01-01 00:00:00.100000"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatTimestamp(c.time), c.text);
}

TEST(TimestampText, ConvertsTheClockToLocalTime) {
    // A time built from local calendar fields must come back as those fields.
    std::tm fields{};
    // tm_year counts from 1900 and tm_mon from 0, so month 2 below is March.
    fields.tm_year = 2021 - 1900;
    fields.tm_mon = 2;
    fields.tm_mday = 4;
    fields.tm_hour = 9;
    fields.tm_min = 15;
    fields.tm_sec = 2;
    // A negative value makes mktime work out whether daylight time applied. A fixed 0 would shift
    // the result by an hour in zones where it was in force on that date.
    fields.tm_isdst = -1;
    const auto whole = std::chrono::system_clock::from_time_t(std::mktime(&fields));
    EXPECT_EQ(timestampText(whole), "2021-03-04 09:15:02");
    EXPECT_EQ(timestampText(whole + std::chrono::microseconds(120)), "2021-03-04 09:15:02.000120");
    // Below the microsecond is cut, not rounded up into the next second.
    EXPECT_EQ(timestampText(whole + std::chrono::nanoseconds(999'999'999)),
              "2021-03-04 09:15:02.999999");
}

TEST(MachineId, FormatsAndParsesHardwareAddresses) {
    EXPECT_EQ(formatMachineId(0xabcd), "0xabcd");
    EXPECT_EQ(formatMachineId(1), "0x1");
    EXPECT_EQ(formatMachineId(0xa0b1c2d3e4f5), "0xa0b1c2d3e4f5");
    EXPECT_EQ(parseHardwareAddress("00:00:00:00:AB:CD"), 0xabcdu);
    EXPECT_EQ(parseHardwareAddress("00:00:00:00:00:01"), 1u);
    EXPECT_EQ(parseHardwareAddress("A0:B1:C2:D3:E4:F5"), 0xa0b1c2d3e4f5u);
    // In turn: empty, five octets, seven octets, a one-digit octet, a digit that is not
    // hexadecimal, and a trailing colon. Exactly six two-digit octets are accepted.
    for (const char* bad : {"", "00:00:00:00:AB", "00:00:00:00:AB:CD:EF", "00:00:00:00:AB:C",
                            "0G:00:00:00:AB:CD", "00:00:00:00:AB:CD:"})
        EXPECT_FALSE(parseHardwareAddress(bad)) << bad;
}

TEST(MachineId, PicksTheFirstUsableInterfaceByName) {
    struct Case {
        const char* what;
        std::vector<InterfaceAddress> interfaces;
        std::optional<std::uint64_t> picked;
    };
    // The names are chosen so that sorting alone would give the wrong answer in the last two
    // cases: "a-tunnel" sorts before "eth0" and "ib0" before "wlan0", so they lose only through
    // their zero or 20-octet address. In the case about list order, eth0 wins with 1 although
    // wlan0 is listed first.
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"loopback only", {{"lo", "00:00:00:00:00:00", true}}, std::nullopt},
        {"loopback with an address is still skipped",
         {{"lo", "02:00:00:00:00:07", true}, {"eth0", "00:00:00:00:AB:CD", false}},
         0xabcd},
        {"order of the list does not matter",
         {{"wlan0", "00:00:00:00:00:02", false}, {"eth0", "00:00:00:00:00:01", false}},
         1},
        {"zero address skipped",
         {{"a-tunnel", "00:00:00:00:00:00", false}, {"eth0", "00:00:00:00:00:05", false}},
         5},
        {"non-48-bit address skipped",
         {{"ib0", "80:00:00:48:FE:80:00:00:00:00:00:00:00:00:00:00:00:00:00:01", false},
          {"wlan0", "00:00:00:00:00:09", false}},
         9},
    };
    for (const Case& c : cases) EXPECT_EQ(pickHardwareAddress(c.interfaces), c.picked) << c.what;
}

TEST(MachineId, IsAlwaysAFormattedNumberAndStable) {
    Settings settings;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    settings.dataDir = std::filesystem::path(testing::TempDir()) /
                       ("machine-id-stable-" + std::to_string(ratedesk::test::processId()));
    const std::string first = machineId(settings);
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first.substr(0, 2), "0x");
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef", 2), std::string::npos);
    // The id has no leading zeros, which also rules out an id of zero.
    EXPECT_NE(first[2], '0');
    EXPECT_EQ(machineId(settings), first);
    std::filesystem::remove_all(settings.dataDir);
}

TEST(MachineId, StandInIsAMulticastNumberKeptInTheDataFolder) {
    const auto dataDir = std::filesystem::path(testing::TempDir()) /
                         ("machine-id-stand-in-" + std::to_string(ratedesk::test::processId()));
    // A folder left by an earlier process with the same id would supply its old number, so the
    // test starts without one.
    std::filesystem::remove_all(dataDir);
    const StandIn first = standInAddress(dataDir);
    EXPECT_EQ(first.notKept, "");
    EXPECT_EQ(first.address >> 48, 0u);
    EXPECT_NE(first.address & (1ULL << 40), 0u);  // low bit of the first octet
    EXPECT_EQ(standInAddress(dataDir).address, first.address);
    EXPECT_TRUE(std::filesystem::exists(dataDir / "machine.ini"));
    std::filesystem::remove_all(dataDir);
    // Another machine, another number (a 2^-47 chance of a false alarm).
    EXPECT_NE(standInAddress(dataDir).address, first.address);
    std::filesystem::remove_all(dataDir);
}

TEST(MachineId, AStandInThatCannotBeKeptHoldsForTheRunAndIsReportedOnce) {
    const test::TempFolder folder;
    // Two obstacles that do not rely on permissions, which a privileged user would bypass: a plain
    // file where a parent folder is needed, and a folder where machine.ini should be written.
    std::ofstream(folder.path() / "a-file") << "not a folder";
    std::filesystem::create_directories(folder.path() / "ini-is-a-folder" / "machine.ini");
    const struct {
        std::filesystem::path dataDir;
        std::string why;
    } cases[] = {
        {folder.path() / "a-file" / "data",
         (folder.path() / "a-file" / "data" / "machine.ini").string() + ": "},
        {folder.path() / "ini-is-a-folder",
         (folder.path() / "ini-is-a-folder" / "machine.ini").string() +
             ": the file cannot be written"},
        {{}, "there is no data folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataDir);
        EXPECT_NE(standInAddress(c.dataDir).notKept.find(c.why), std::string::npos)
            << standInAddress(c.dataDir).notKept;
        std::ostringstream problems;
        StandInIds standIns(problems);
        // Nothing reaches the disk here, so the equal answers below must come from what the
        // StandInIds object remembers. The repeated calls also show that the problem is written
        // once: the output must hold exactly one newline.
        const std::uint64_t first = standIns.address(c.dataDir);
        EXPECT_NE(first & (1ULL << 40), 0u);
        EXPECT_EQ(standIns.address(c.dataDir), first);
        EXPECT_EQ(standIns.address(c.dataDir), first);
        const std::string said = problems.str();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("stand-in machine id " + formatMachineId(first) +
                            ", which cannot be kept (" + c.why),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("), so the next run will use another"), std::string::npos) << said;
    }
}

TEST(PushId, HasTheDatabaseFormat) {
    PushIdGenerator generator;
    const std::int64_t millis = 1'614'849'302'123;
    const std::string id = generator.next(millis);
    ASSERT_EQ(id.size(), 20u);
    EXPECT_EQ(id.find_first_not_of(PushIdGenerator::alphabet), std::string::npos);
    EXPECT_EQ(pushIdMillis(id), millis);
    // The first eight characters carry the time and the other twelve are the random part, so two
    // ids for the same time agree only in the prefix.
    EXPECT_EQ(generator.next(0).substr(0, 8), generator.next(0).substr(0, 8));
    EXPECT_EQ(pushIdMillis("not a push id"), -1);
    // The alphabet is in ASCII order, so text order is time order.
    EXPECT_LT(PushIdGenerator().next(millis), PushIdGenerator().next(millis + 1));
}

TEST(PushId, IncreasesWithinOneMillisecondAndWhenTheClockGoesBack) {
    PushIdGenerator generator;
    std::string previous = generator.next(1'000);
    std::set<std::string> seen{previous};
    for (int i = 0; i < 5000; ++i) {
        // Every seventh call passes 999, a clock one millisecond behind. The id must still sort
        // after the previous one, so the generator cannot simply encode the time it is given.
        const std::string id = generator.next(i % 7 == 0 ? 999 : 1'000);
        EXPECT_LT(previous, id);
        seen.insert(id);
        previous = id;
    }
    // 5000 ids from the loop plus the first one, with no duplicates.
    EXPECT_EQ(seen.size(), 5001u);
    const std::string later = generator.next(2'000);
    EXPECT_LT(previous, later);
    EXPECT_EQ(pushIdMillis(later), 2'000);
}

TEST(PushId, TwoGeneratorsDoNotShareTheRandomPart) {
    EXPECT_NE(PushIdGenerator().next(5).substr(8), PushIdGenerator().next(5).substr(8));
}

TEST(RecordUrl, JoinsWithOneSlashAndEncodesTheCredential) {
    struct Case {
        const char* base;
        const char* path;
        const char* auth;
        const char* url;
    };
    // Slashes where base and path meet collapse to one, whether the base ends in none, one or two.
    // An empty credential adds no auth parameter. Otherwise characters with a meaning in a query
    // are escaped, such as & to %26 and + to %2B, while - _ . ~ stay as they are.
    const Case cases[] = {
        {"https://db.example/", "Login_Details/0x1/", "",
         "https://db.example/Login_Details/0x1/K.json"},
        {"https://db.example", "Login_Details/0x1/", "",
         "https://db.example/Login_Details/0x1/K.json"},
        {"https://db.example//", "/Job_Details/Ratesheet_Updates/0xabcd/", "",
         "https://db.example/Job_Details/Ratesheet_Updates/0xabcd/K.json"},
        {"http://127.0.0.1:8080/", "A/0x1/", "s3cr3t",
         "http://127.0.0.1:8080/A/0x1/K.json?auth=s3cr3t"},
        {"https://db.example", "A/0x1/", "a b&c=d/e+f%",
         "https://db.example/A/0x1/K.json?auth=a%20b%26c%3Dd%2Fe%2Bf%25"},
        {"https://db.example", "A/0x1/", "tok-_.~9",
         "https://db.example/A/0x1/K.json?auth=tok-_.~9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withAuthParameter(recordUrl(c.base, c.path, "K"), c.auth), c.url) << c.base;
}

TEST(RecordPath, IsPrefixMachineIdAndSlash) {
    EXPECT_EQ(recordPath(loginPathPrefix, "0xabcd"), "Login_Details/0xabcd/");
}

TEST(Settings, ReadsTheIniFileAndLetsTheEnvironmentOverride) {
    const auto ini = std::filesystem::path(RATEDESK_FIXTURES_DIR) / "app" / "ratedesk.ini";
    const std::map<std::string, std::string> none;
    const std::map<std::string, std::string> overrides{
        {"RATEDESK_DATABASE_URL", "http://127.0.0.1:9/"},
        {"RATEDESK_AUTH_URL", "http://127.0.0.1:10"},
        {"RATEDESK_DATA_DIR", "/tmp/desk-data"}};
    // Stands in for the environment. The returned function holds a reference to the map, so the
    // map must outlive it; an absent name gives nullopt, meaning not set.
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
    // The credential is not among the overrides, so the file's value stays: each setting is
    // overridden by itself. Its commas show that the value is read whole, not split as a list.
    EXPECT_EQ(overridden.databaseAuth, "token,with,commas");
    EXPECT_EQ(overridden.authBaseUrl, "http://127.0.0.1:10");
    EXPECT_EQ(overridden.dataDir, "/tmp/desk-data");

    // With neither a file nor environment values the addresses and credential are empty strings,
    // not an error.
    const Settings nothing = Settings::fromSources(std::nullopt, lookup(none), "/d");
    EXPECT_EQ(nothing.databaseUrl, "");
    EXPECT_EQ(nothing.databaseAuth, "");
    EXPECT_EQ(nothing.authBaseUrl, "");
}

}  // namespace
}  // namespace ratedesk
