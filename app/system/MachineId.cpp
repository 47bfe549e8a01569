#include "app/system/MachineId.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#include "app/system/IniFile.h"
#include "workbook/Files.h"

namespace ratedesk {

std::string formatMachineId(std::uint64_t address) {
    // 64 bits need at most 16 hex digits, so to_chars cannot run out of room; it writes no
    // terminator, hence the explicit end.
    char digits[17];
    const auto end = std::to_chars(digits, digits + sizeof digits, address, 16).ptr;
    return "0x" + std::string(digits, end);
}

std::optional<std::uint64_t> parseHardwareAddress(std::string_view text) {
    std::uint64_t address = 0;
    int octets = 0;
    std::size_t pos = 0;
    while (true) {
        if (pos + 2 > text.size()) return std::nullopt;
        unsigned octet = 0;
        const auto [end, error] =
            std::from_chars(text.data() + pos, text.data() + pos + 2, octet, 16);
        // Both characters must be hex digits: "1:" stops after one and is refused. A trailing
        // separator fails the length check above.
        if (error != std::errc() || end != text.data() + pos + 2) return std::nullopt;
        // The first octet ends up highest: after four zero octets, AB gives 0xab and CD then gives
        // 0xabcd.
        address = (address << 8) | octet;
        ++octets;
        pos += 2;
        if (pos == text.size()) break;
        if (text[pos] != ':' && text[pos] != '-') return std::nullopt;
        ++pos;
    }
    if (octets != 6) return std::nullopt;
    return address;
}

std::optional<std::uint64_t> pickHardwareAddress(std::span<const InterfaceAddress> interfaces) {
    std::vector<const InterfaceAddress*> byName;
    for (const InterfaceAddress& candidate : interfaces) byName.push_back(&candidate);
    // Sorted so that the choice does not depend on the order in which the interfaces are listed.
    std::stable_sort(byName.begin(), byName.end(),
                     [](const auto* a, const auto* b) { return a->name < b->name; });
    for (const InterfaceAddress* candidate : byName) {
        if (candidate->loopback) continue;
        const auto address = parseHardwareAddress(candidate->hardwareAddress);
        if (address && *address != 0) return address;
    }
    return std::nullopt;
}

namespace {

std::optional<std::uint64_t> storedStandIn(const std::filesystem::path& file) {
    std::optional<std::string> stored;
    try {
        stored = IniFile::read(file).value("machine/stand_in_id");
    } catch (const IniFileRefused&) {
        return std::nullopt;  // made anew, and replacing it says whether it can be kept
    }
    if (!stored || stored->empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(stored->data(), stored->data() + stored->size(), value, 16);
    if (error != std::errc() || end != stored->data() + stored->size() || value == 0)
        return std::nullopt;
    return value;
}

// The multicast bit (low bit of the first octet) marks a number that no
// network card can carry.
std::uint64_t randomStandIn() {
    std::random_device device;
    std::mt19937_64 random(device());
    const std::uint64_t value = random() & 0xffffffffffffULL;
    // Bit 40 is the lowest bit of the top octet of 48: 0x3c becomes 0x3d there. It also keeps the
    // result from being zero.
    return value | (1ULL << 40);
}

}  // namespace

StandIn standInAddress(const std::filesystem::path& dataDir) {
    if (dataDir.empty()) return {randomStandIn(), "there is no data folder"};
    const auto file = dataDir / "machine.ini";
    const auto cannotKeep = [&](const std::string& why) {
        return StandIn{randomStandIn(), file.string() + ": " + why};
    };
    std::error_code error;
    workbook::createFolders(dataDir, error);
    if (error) return cannotKeep(error.message());
    if (const auto kept = storedStandIn(file)) return {*kept, {}};
    // Made once: the batch's workers and other processes that find none at
    // the same moment wait here, and all but the first read its number.
    std::optional<FileLock> lock;
    try {
        lock.emplace(dataDir / "machine.ini.lock");
    } catch (const std::system_error& e) {
        return cannotKeep(e.what());
    }
    if (const auto kept = storedStandIn(file)) return {*kept, {}};
    const std::uint64_t fresh = randomStandIn();
    char digits[17];
    const auto end = std::to_chars(digits, digits + sizeof digits, fresh, 16).ptr;
    if (!writeIniValue(file, "machine", "stand_in_id", std::string_view(digits, end - digits)))
        return cannotKeep("the file cannot be written");
    return {fresh, {}};
}

std::uint64_t StandInIds::address(const std::filesystem::path& dataDir) {
    const StandIn standIn = standInAddress(dataDir);
    if (standIn.notKept.empty()) return standIn.address;
    // Threads may each arrive with a different unkept number; under the lock the first is stored
    // and reported, and the others return that one.
    const std::lock_guard lock(mutex_);
    if (!unkept_) {
        unkept_ = standIn.address;
        problems_ << "ratedesk: this computer has no network hardware address; its records go "
                     "under the stand-in machine id "
                  << formatMachineId(*unkept_) << ", which cannot be kept (" << standIn.notKept
                  << "), so the next run will use another\n"
                  << std::flush;
    }
    return *unkept_;
}

std::string machineId(const Settings& settings) {
    const auto interfaces = networkInterfaces();
    if (const auto address = pickHardwareAddress(interfaces)) return formatMachineId(*address);
    // One for the process: an unkept stand-in must at least hold for the
    // whole run, and be reported once, not with every record.
    static StandInIds standIns(std::cerr);
    return formatMachineId(standIns.address(settings.dataDir));
}

}  // namespace ratedesk
