#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "app/system/Settings.h"
#include "app/system/SystemServices.h"

namespace ratedesk {

// "0x" and lower-case hex without leading zeros: 0xabcd, 0x1.
std::string formatMachineId(std::uint64_t address);

// "00:00:00:00:AB:CD" -> 0xabcd; nothing unless it is exactly six octets.
std::optional<std::uint64_t> parseHardwareAddress(std::string_view text);

// The first non-loopback interface, by name, with a non-zero 48-bit address.
std::optional<std::uint64_t> pickHardwareAddress(std::span<const InterfaceAddress> interfaces);

// The stand-in for a machine without a hardware address: a random 48-bit
// number with the multicast bit (low bit of the first octet) set, kept in
// dataDir/machine.ini so that it stays the same from run to run.
struct StandIn {
    std::uint64_t address = 0;
    // Why it could not be kept (it is a fresh number then); empty when it was.
    std::string notKept;
};
StandIn standInAddress(const std::filesystem::path& dataDir);

// Hands out stand-ins. Where one cannot be kept, the first such number
// serves for as long as this lives, and problems is told why, once.
class StandInIds {
  public:
    explicit StandInIds(std::ostream& problems) : problems_(problems) {}
    std::uint64_t address(const std::filesystem::path& dataDir);

  private:
    std::mutex mutex_;
    std::ostream& problems_;
    std::optional<std::uint64_t> unkept_;
};

// The machine id of every record, computed afresh on each call. Where no
// hardware address can be read, the stand-in of the data folder; one that
// cannot be kept there holds for this run and is reported on stderr.
std::string machineId(const Settings& settings);

}  // namespace ratedesk
