// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <shlobj.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "app/system/SystemServices.h"

namespace ratedesk {

namespace {

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wide(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (size <= 1) return {};
    std::wstring out(static_cast<std::size_t>(size - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
    return out;
}

// The variable the user's session sets, else the shell's known folder.
std::filesystem::path userFolder(const char* variable, REFKNOWNFOLDERID folder) {
    if (const auto set = environmentVariable(variable); set && !set->empty())
        return std::filesystem::path(std::u8string(set->begin(), set->end()));
    PWSTR known = nullptr;
    std::filesystem::path result;
    if (SHGetKnownFolderPath(folder, 0, nullptr, &known) == S_OK) result = known;
    CoTaskMemFree(known);
    return result;
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& file) {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "cannot open " + file.string());
    OVERLAPPED whole{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        throw std::system_error(static_cast<int>(error), std::system_category(),
                                "cannot lock " + file.string());
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

FileLock::~FileLock() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

std::string systemErrorText(long code) {
    std::array<wchar_t, 512> text{};
    const DWORD size = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(code), 0, text.data(),
                                      static_cast<DWORD>(text.size()), nullptr);
    std::string said = size == 0 ? std::string() : utf8(text.data());
    while (!said.empty() &&
           (said.back() == '\n' || said.back() == '\r' || said.back() == ' ' || said.back() == '.'))
        said.pop_back();
    return said.empty() ? "system error " + std::to_string(code) : said;
}

std::vector<InterfaceAddress> networkInterfaces() {
    ULONG size = 16 * 1024;
    std::unique_ptr<char[]> buffer;
    ULONG status = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer = std::make_unique<char[]>(size);
        status = GetAdaptersAddresses(
            AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
            nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()), &size);
    }
    if (status != NO_ERROR) return {};
    std::vector<InterfaceAddress> result;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.get());
         adapter != nullptr; adapter = adapter->Next) {
        InterfaceAddress nic{
            adapter->AdapterName, {}, adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK};
        for (ULONG i = 0; i < adapter->PhysicalAddressLength && i < 8; ++i) {
            char octet[4];
            std::snprintf(octet, sizeof octet, i ? ":%02X" : "%02X", adapter->PhysicalAddress[i]);
            nic.hardwareAddress += octet;
        }
        result.push_back(std::move(nic));
    }
    return result;
}

std::optional<std::string> environmentVariable(const char* name) {
    const wchar_t* value = _wgetenv(wide(name).c_str());
    if (value == nullptr) return std::nullopt;
    return utf8(value);
}

std::filesystem::path userConfigFolder() { return userFolder("APPDATA", FOLDERID_RoamingAppData); }

std::filesystem::path userDataFolder() { return userFolder("LOCALAPPDATA", FOLDERID_LocalAppData); }

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    std::unique_ptr<LPWSTR, decltype(&LocalFree)> wideArgs(
        CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    if (!wideArgs) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(utf8(wideArgs.get()[i]));
    return args;
}

void useBinaryStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void closeOwnConsoleWindow() {
    DWORD processes[2];
    // Only this process on its console: Windows made the console for it.
    if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
}

std::filesystem::path installedDataFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return std::filesystem::path(buffer.data()).parent_path();
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace ratedesk
