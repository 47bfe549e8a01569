#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <set>
#include <string>

#include "app/system/MachineId.h"
#include "app/system/Settings.h"
#include "app/system/SystemServices.h"
#include "tests/support/Processes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingDirectory.h"

#ifdef RATEDESK_WITH_QT
#include <QNetworkInterface>
#endif

namespace ratedesk {
namespace {

using test::kConfigVariable;
using test::kDataVariable;

// A folder name no code page but Unicode holds.
const std::string kWideName = "r\xc3\xa9glages-\xe6\x96\x87";

// Goes through u8string because a path built from a plain std::string on Windows is read in the
// current code page, which would spoil kWideName.
std::filesystem::path utf8Path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The way back for the same reason: path::string() would use the code page on Windows.
std::string utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

TEST(SystemServices, ReadsAnEnvironmentVariableAsUtf8) {
    const test::ScopedEnvironment set("RATEDESK_TEST_VALUE", kWideName);
    EXPECT_EQ(environmentVariable("RATEDESK_TEST_VALUE"), kWideName);
    // Stacked on the first setting and destroyed before it, so the two are undone in reverse
    // order.
    const test::ScopedEnvironment unset("RATEDESK_TEST_VALUE", std::nullopt);
    EXPECT_EQ(environmentVariable("RATEDESK_TEST_VALUE"), std::nullopt);
}

// The settings file in the user's configuration folder, the journal's
// folder in the user's data folder, both under a non-ASCII name.
// The text of a socket error comes from the system that gave the code:
// strerror knows no Winsock code (10061 is WSAECONNREFUSED).
TEST(SystemServices, NamesSystemAndSocketErrors) {
#ifdef _WIN32
    const std::string refused = systemErrorText(10061);
    EXPECT_EQ(refused.find("Unknown error"), std::string::npos) << refused;
    EXPECT_NE(refused, "system error 10061");
#else
    EXPECT_EQ(systemErrorText(ECONNREFUSED), "Connection refused");
#endif
}

// The settings file in the user's configuration folder, the journal's
// folder in the user's data folder, both under a non-ASCII name.
TEST(SystemServices, SettingsAndDataComeFromTheUsersFolders) {
    const test::TempFolder folder;
    const auto config = folder.path() / utf8Path(kWideName + "-config");
    const auto data = folder.path() / utf8Path(kWideName + "-data");
    std::filesystem::create_directories(config / "ratedesk");
    std::ofstream(config / "ratedesk" / "ratedesk.ini")
        << "[auth]\nbase_url=https://auth.example\n[joblog]\nhistory_days=12\n";
    const auto empty = folder.path() / "work";
    std::filesystem::create_directories(empty);
    // Moves to an empty folder so that no file lying where the tests were started can take part.
    const test::WorkingDirectory inEmpty(empty);
    const test::ScopedEnvironment setConfig(kConfigVariable, utf8Text(config));
    const test::ScopedEnvironment setData(kDataVariable, utf8Text(data));
    // These three would win over the file or the data folder if the developer's own environment
    // had them set.
    const test::ScopedEnvironment noDataDir("RATEDESK_DATA_DIR", std::nullopt);
    const test::ScopedEnvironment noAuth("RATEDESK_AUTH_URL", std::nullopt);
    const test::ScopedEnvironment noDays("RATEDESK_HISTORY_DAYS", std::nullopt);
    EXPECT_EQ(userConfigFolder(), config);
    EXPECT_EQ(userDataFolder(), data);
    const Settings settings = Settings::load();
    EXPECT_EQ(settings.authBaseUrl, "https://auth.example");
    EXPECT_EQ(settings.historyDays, 12);
    EXPECT_EQ(settings.dataDir, data / "ratedesk");
    // The stand-in id is kept there, under the same name.
    const StandIn standIn = standInAddress(settings.dataDir);
    EXPECT_EQ(standIn.notKept, "");
    EXPECT_TRUE(std::filesystem::exists(data / "ratedesk" / "machine.ini"));
    EXPECT_EQ(standInAddress(settings.dataDir).address, standIn.address);
}

TEST(SystemServices, ListsTheNetworkInterfacesWithTheirHardwareAddresses) {
    const auto interfaces = networkInterfaces();
    // Even a machine without a network card is expected to list its loopback interface.
    ASSERT_FALSE(interfaces.empty());
    for (const InterfaceAddress& nic : interfaces) {
        SCOPED_TRACE(nic.name);
        EXPECT_FALSE(nic.name.empty());
        // Six pairs of digits and five colons make 17 characters. Interfaces with an address of
        // another length, or none, are allowed and are not parsed.
        if (nic.hardwareAddress.size() == 17) {
            EXPECT_TRUE(parseHardwareAddress(nic.hardwareAddress).has_value());
        }
    }
#ifdef RATEDESK_WITH_QT
    // The same interfaces and addresses Qt names.
    std::vector<std::pair<std::string, std::string>> ours, qts;
    for (const InterfaceAddress& nic : interfaces) ours.emplace_back(nic.name, nic.hardwareAddress);
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces())
        qts.emplace_back(nic.name().toStdString(), nic.hardwareAddress().toStdString());
    // Both lists are sorted because the order of the interfaces is not part of what is compared.
    std::sort(ours.begin(), ours.end());
    std::sort(qts.begin(), qts.end());
    EXPECT_EQ(ours, qts);
#endif
}

// Where the kernel lists its interfaces: under wine the host's files show
// on drive Z:, on Windows itself there is no such folder.
std::filesystem::path kernelInterfaceFolder() {
#ifdef _WIN32
    return "Z:/sys/class/net";
#else
    return "/sys/class/net";
#endif
}

// The length leaves out missing and longer addresses. The all-zero one is what loopback shows in
// the kernel's listing.
bool isUsableAddress(const std::string& address) {
    return address.size() == 17 && address != "00:00:00:00:00:00";
}

// The hardware addresses are the machine's own, octet by octet in order.
TEST(SystemServices, HardwareAddressesAreTheOnesTheKernelNames) {
    const std::filesystem::path folder = kernelInterfaceFolder();
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no " << folder.string() << " to compare with";
    // Sets, because several interfaces can share one address, as a bridge does with its port.
    std::set<std::string> kernel, ours;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path() / "address");
        std::string address;
        // An entry without an address file leaves the text empty, and isUsableAddress then drops
        // it.
        std::getline(in, address);
        // The kernel writes small hex digits, while the comparison is by text and expects
        // capitals.
        std::transform(address.begin(), address.end(), address.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (isUsableAddress(address)) kernel.insert(address);
    }
    for (const InterfaceAddress& nic : networkInterfaces())
        if (!nic.loopback && isUsableAddress(nic.hardwareAddress)) ours.insert(nic.hardwareAddress);
    EXPECT_EQ(ours, kernel);
}

}  // namespace
}  // namespace ratedesk
