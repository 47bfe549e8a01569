#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ratedesk {

// What the job log, the settings and the machine id need from the system,
// one implementation per platform (platform/SystemServices*.cpp).

// One network interface as the machine id sees it.
struct InterfaceAddress {
    std::string name;
    std::string hardwareAddress;  // "AA:BB:CC:DD:EE:FF"
    bool loopback = false;
};

// Every network interface of the machine, up or down.
std::vector<InterfaceAddress> networkInterfaces();

// The system's text for an error code of a system call or socket (Linux:
// errno; Windows: GetLastError or WSAGetLastError, which strerror does not
// know), as UTF-8 without a closing full stop.
std::string systemErrorText(long code);

// An exclusive lock on file (made when missing), against other processes
// and other holders in this one; waits for it, and lets go when this goes.
// Throws std::system_error when the file cannot be opened or locked.
class FileLock {
  public:
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    std::intptr_t handle_;
};

// An environment variable as UTF-8; nothing when it is not set.
std::optional<std::string> environmentVariable(const char* name);

// The user's folder for settings that follow the user (Linux:
// $XDG_CONFIG_HOME or ~/.config; Windows: %APPDATA%), and for data kept on
// this machine (Linux: $XDG_DATA_HOME or ~/.local/share; Windows:
// %LOCALAPPDATA%). Empty when the system names none.
std::filesystem::path userConfigFolder();
std::filesystem::path userDataFolder();

// The folder installed with the program (Linux: <prefix>/share/ratedesk
// beside <prefix>/bin; Windows: the program's own folder); empty when the
// program's own path cannot be read.
std::filesystem::path installedDataFolder();

// The program's arguments as UTF-8, whatever the system's code page (on
// Windows argv holds only what the ANSI code page can say).
std::vector<std::string> programArguments(int argc, char** argv);

// Standard output and error pass bytes unchanged (no "\r\n" on Windows), so
// what the commands print is the same everywhere.
void useBinaryStandardStreams();

// While it lives, what the program prints on a console arrives there as the
// UTF-8 it is, whatever the console's code page. On Windows the console's
// output code page is UTF-8 meanwhile (put back afterwards, as the console
// is the caller's), and standard output and error reach a console in whole
// characters, as UTF-16. Output into files and pipes is left as bytes.
class ConsoleText {
  public:
    ConsoleText();
    ~ConsoleText();
    ConsoleText(const ConsoleText&) = delete;
    ConsoleText& operator=(const ConsoleText&) = delete;

  private:
    struct Streams;
    std::unique_ptr<Streams> streams_;
};

}  // namespace ratedesk
