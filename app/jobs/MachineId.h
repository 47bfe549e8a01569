#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/jobs/Settings.h"

namespace ratedesk {

// One network interface as the machine id sees it.
struct InterfaceAddress {
    std::string name;
    std::string hardwareAddress;  // "AA:BB:CC:DD:EE:FF"
    bool loopback = false;
};

// "0x" and lower-case hex without leading zeros: 0xabcd, 0x1.
std::string formatMachineId(std::uint64_t address);

// "00:00:00:00:AB:CD" -> 0xabcd; nothing unless it is exactly six octets.
std::optional<std::uint64_t> parseHardwareAddress(std::string_view text);

// The first non-loopback interface, by name, with a non-zero 48-bit address.
std::optional<std::uint64_t> pickHardwareAddress(std::span<const InterfaceAddress> interfaces);

// The stand-in for a machine without a hardware address: a random 48-bit
// number with the multicast bit (low bit of the first octet) set, kept in
// dataDir/machine.ini; without a folder a fresh one each time.
std::uint64_t standInAddress(const std::filesystem::path& dataDir);

// The machine id of every record, computed afresh on each call. Where no
// hardware address can be read, a random 48-bit number with the multicast
// bit set stands in; it is kept in the data folder so it stays the same.
std::string machineId(const Settings& settings);

}  // namespace ratedesk
