/*
 * Answers the program's questions to its platform through POSIX and Linux calls: network
 * interfaces, an exclusive file lock, error texts, per-user folders and arguments. Nothing is
 * cached, so a lookup asks the system again on the next call. Lookups that fail give an empty
 * result, whereas FileLock throws, and its lock lasts as long as the object. The per-user folders
 * go through xdgFolder, which reads the environment by way of environmentVariable.
 */
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <system_error>

#include "app/system/SystemServices.h"

namespace ratedesk {

std::vector<InterfaceAddress> networkInterfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::map<std::string, InterfaceAddress> byName;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // getifaddrs lists an interface once per address it has; the AF_PACKET entries carry the
        // hardware address, and ifa_addr may be null.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        InterfaceAddress nic{
            entry->ifa_name,
            {},
            (entry->ifa_flags & IFF_LOOPBACK) != 0 || link->sll_hatype == ARPHRD_LOOPBACK};
        for (int i = 0; i < link->sll_halen && i < 8; ++i) {
            char octet[4];
            std::snprintf(octet, sizeof octet, i ? ":%02X" : "%02X", link->sll_addr[i]);
            nic.hardwareAddress += octet;
        }
        // Keyed by name, so an interface appears once and the result comes out sorted by name.
        byName[nic.name] = nic;
    }
    freeifaddrs(list);
    std::vector<InterfaceAddress> result;
    for (auto& [name, nic] : byName) result.push_back(std::move(nic));
    return result;
}

FileLock::FileLock(const std::filesystem::path& file)
    : handle_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (handle_ < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
    while (::flock(static_cast<int>(handle_), LOCK_EX) != 0) {
        // A signal can interrupt the blocking wait; that is no failure, so it waits again.
        if (errno == EINTR) continue;
        // Saved before close, which may overwrite errno. The destructor does not run when the
        // constructor throws, so the descriptor has to be closed here.
        const int error = errno;
        ::close(static_cast<int>(handle_));
        throw std::system_error(error, std::generic_category(), "cannot lock " + file.string());
    }
}

FileLock::~FileLock() { ::close(static_cast<int>(handle_)); }  // and the lock goes with it

std::string systemErrorText(long code) {
    return std::generic_category().message(static_cast<int>(code));
}

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    // Unset gives nullopt, set but empty gives an empty string; xdgFolder passes over both.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

namespace {

// The XDG variable when set, else the folder below the home folder.
std::filesystem::path xdgFolder(const char* variable, const char* belowHome) {
    if (const auto set = environmentVariable(variable); set && !set->empty())
        return std::filesystem::path(*set);
    if (const auto home = environmentVariable("HOME"); home && !home->empty())
        return std::filesystem::path(*home) / belowHome;
    // Neither variable helps: callers get an empty path.
    return {};
}

}  // namespace

std::filesystem::path userConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path userDataFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

std::vector<std::string> programArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void useBinaryStandardStreams() {}

// Terminals take the bytes as they are.
struct ConsoleText::Streams {};
ConsoleText::ConsoleText() = default;
ConsoleText::~ConsoleText() = default;

std::filesystem::path installedDataFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return {};
    // Two levels up from the program: /usr/bin/ratedesk gives /usr/share/ratedesk.
    return program.parent_path().parent_path() / "share" / "ratedesk";
}

}  // namespace ratedesk
