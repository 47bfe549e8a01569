/*
 * Finds a data file by name, first relative to the working directory, then in the folder that
 * belongs to the installed program. That folder is derived from the path of the running
 * executable, and an empty path stands for "not known" all the way through.
 */
#include "template/ProgramFiles.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <vector>
#endif

namespace ratedesk {

namespace {

std::filesystem::path programPath() {
#ifdef _WIN32
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A result that fills the buffer was truncated, so only a shorter length is accepted;
        // otherwise the buffer doubles and the call is repeated.
        if (length < buffer.size()) return std::filesystem::path(buffer.data());
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
#endif
}

bool isFile(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

std::filesystem::path installedDataFolder() {
    const std::filesystem::path program = programPath();
    if (program.empty()) return {};
#ifdef _WIN32
    return program.parent_path();
#else
    // /usr/bin/tool leads to /usr/share/ratedesk.
    return program.parent_path().parent_path() / "share" / "ratedesk";
#endif
}

std::filesystem::path programFile(std::string_view name) {
    const std::filesystem::path own(name);
    if (isFile(own)) return own;
    const std::filesystem::path folder = installedDataFolder();
    if (!folder.empty() && isFile(folder / own)) return folder / own;
    // Found in neither place, the name goes back as given.
    return own;
}

}  // namespace ratedesk
