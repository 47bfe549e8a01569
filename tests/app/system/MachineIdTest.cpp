// The machine id: hardware addresses, the interface picked, and the stand-in
// kept in the data folder when there is none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/system/MachineId.h"
#include "app/system/Settings.h"
#include "tests/support/TempFolder.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#endif

namespace ratedesk {
namespace {

// Ids are "0x" and lowercase hex digits without padding, so 1 gives "0x1". Parsing takes six
// two-digit octets with the first as the most significant: "00:00:00:00:AB:CD" is 0xabcd.
TEST(MachineId, FormatsAndParsesHardwareAddresses) {
    EXPECT_EQ(formatMachineId(0xabcd), "0xabcd");
    EXPECT_EQ(formatMachineId(1), "0x1");
    EXPECT_EQ(formatMachineId(0xa0b1c2d3e4f5), "0xa0b1c2d3e4f5");
    EXPECT_EQ(parseHardwareAddress("00:00:00:00:AB:CD"), 0xabcdu);
    EXPECT_EQ(parseHardwareAddress("00:00:00:00:00:01"), 1u);
    EXPECT_EQ(parseHardwareAddress("A0:B1:C2:D3:E4:F5"), 0xa0b1c2d3e4f5u);
    // Wrong octet counts, a one-digit octet, a digit outside hex and a trailing colon are refused
    // rather than read in part. EXPECT_FALSE tests whether the optional holds a value, so an
    // address parsed as 0 would fail here too.
    for (const char* bad : {"", "00:00:00:00:AB", "00:00:00:00:AB:CD:EF", "00:00:00:00:AB:C",
                            "0G:00:00:00:AB:CD", "00:00:00:00:AB:CD:"})
        EXPECT_FALSE(parseHardwareAddress(bad)) << bad;
}

// The choice goes by interface name, not by the order in which the system lists them, so the id
// does not change when that order does.
TEST(MachineId, PicksTheFirstUsableInterfaceByName) {
    struct Case {
        const char* what;
        std::vector<InterfaceAddress> interfaces;
        std::optional<std::uint64_t> picked;
    };
    // In the last two cases the unusable interface sorts first by name: "a-tunnel" before "eth0",
    // "ib0" before "wlan0". Dropping the check for zero or for length would therefore change the
    // result instead of passing unnoticed.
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
    const test::TempFolder folder;
    Settings settings;
    settings.dataDir = folder.path() / "data";
    const std::string first = machineId(settings);
    // Makes sure that first[2] exists before it is read below: "0x" and at least one digit.
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first.substr(0, 2), "0x");
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef", 2), std::string::npos);
    // Together with the check for hex digits this rules out padding, and also the id "0x0".
    EXPECT_NE(first[2], '0');
    EXPECT_EQ(machineId(settings), first);
}

TEST(MachineId, StandInIsAMulticastNumberKeptInTheDataFolder) {
    const test::TempFolder folder;
    const auto dataDir = folder.path() / "data";
    const StandIn first = standInAddress(dataDir);
    EXPECT_EQ(first.notKept, "");
    // Nothing above bit 47, so the number fits the six octets of a hardware address.
    EXPECT_EQ(first.address >> 48, 0u);
    EXPECT_NE(first.address & (1ULL << 40), 0u);  // low bit of the first octet
    // The second call has to find the number the first one stored.
    EXPECT_EQ(standInAddress(dataDir).address, first.address);
    EXPECT_TRUE(std::filesystem::exists(dataDir / "machine.ini"));
    // Removing the folder removes the stored number. A different one afterwards shows that it is
    // neither derived from the machine nor remembered by the process.
    std::filesystem::remove_all(dataDir);
    // Another machine, another number (a 2^-47 chance of a false alarm).
    EXPECT_NE(standInAddress(dataDir).address, first.address);
}

TEST(MachineId, AStandInThatCannotBeKeptHoldsForTheRunAndIsReportedOnce) {
    const test::TempFolder folder;
    // A regular file where a parent folder is needed stops the folder from being made even for
    // root, whom permission bits would not stop.
    std::ofstream(folder.path() / "a-file") << "not a folder";
    std::filesystem::create_directories(folder.path() / "ini-is-a-folder" / "machine.ini");
    // The first reason ends at ": " because what follows it is left open; the other two are fixed
    // texts. The last case has an empty path as its data folder.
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
        // standInAddress just returns the reason in notKept. Holding one number for the run and
        // writing the report are tested on StandInIds below.
        EXPECT_NE(standInAddress(c.dataDir).notKept.find(c.why), std::string::npos)
            << standInAddress(c.dataDir).notKept;
        std::ostringstream problems;
        // A new object and stream for each case, so its count of reports starts from nothing.
        StandInIds standIns(problems);
        const std::uint64_t first = standIns.address(c.dataDir);
        EXPECT_NE(first & (1ULL << 40), 0u);
        EXPECT_EQ(standIns.address(c.dataDir), first);
        EXPECT_EQ(standIns.address(c.dataDir), first);
        const std::string said = problems.str();
        // Three calls for the same folder may write one line between them, hence a single newline.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("stand-in machine id " + formatMachineId(first) +
                            ", which cannot be kept (" + c.why),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("), so the next run will use another"), std::string::npos) << said;
    }
}

#ifndef _WIN32
// Processes that find no stand-in at the same moment (a batch's workers,
// several jobs at once) make one between them: each reads the number the
// first one kept.
TEST(MachineId, ProcessesStartedTogetherGetOneStandIn) {
    const test::TempFolder folder;
    const auto dataDir = folder.path() / "data";
    constexpr int processes = 16;
    // A starting gate: nothing is ever written to this pipe. The children block reading it until
    // its last write end is closed, then go on together.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<std::pair<pid_t, int>> children;
    for (int i = 0; i < processes; ++i) {
        int answer[2];
        ASSERT_EQ(::pipe(answer), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must close its own copy of the write end, or its read would wait for itself
        // and never see the end. It leaves through _exit, so it does not go on with the parent's
        // test or run exit handlers copied from it.
        if (pid == 0) {
            ::close(start[1]);
            ::close(answer[0]);
            char go;
            while (::read(start[0], &go, 1) > 0) {
            }  // all of them go when the parent closes its end
            const StandIn standIn = standInAddress(dataDir);
            // A child that could not keep its number answers with a text no id can equal, so it
            // shows up as a second entry in the set or fails the comparison with the parent's id.
            const std::string said =
                standIn.notKept.empty() ? formatMachineId(standIn.address) : "not kept";
            const bool written =
                ::write(answer[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
            ::_exit(written ? 0 : 1);
        }
        ::close(answer[1]);
        // The parent has closed its write end of the answer pipe by now; otherwise the read loop
        // below would not see the end of input when the child exits.
        children.emplace_back(pid, answer[0]);
    }
    ::close(start[0]);
    ::close(start[1]);
    std::set<std::string> ids;
    for (const auto& [pid, answer] : children) {
        std::string said;
        char buffer[64];
        // Reads until the child's end is closed, since one read need not return everything.
        for (ssize_t n; (n = ::read(answer, buffer, sizeof buffer)) > 0;) said.append(buffer, n);
        ::close(answer);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ids.insert(said);
    }
    ASSERT_EQ(ids.size(), 1u) << *ids.begin() << " and " << *ids.rbegin();
    // The parent asks last and must get the number the children agreed on, so that number is the
    // stored one.
    EXPECT_EQ(*ids.begin(), formatMachineId(standInAddress(dataDir).address));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // Sorted first because a directory is listed in no fixed order. The lock file is expected to
    // remain.
    EXPECT_EQ(left, (std::vector<std::string>{"machine.ini", "machine.ini.lock"}))
        << "no staged file is left behind";
}
#endif

}  // namespace
}  // namespace ratedesk
