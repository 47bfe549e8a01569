#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <string>
#include <system_error>

#include "workbook/Files.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

namespace {

// In the C library's words where there are some, as on Linux ("No space
// left on device"), else in Windows' own.
WorkbookError systemError(DWORD error) {
    const std::error_condition condition =
        std::system_category().default_error_condition(static_cast<int>(error));
    if (condition.category() == std::generic_category()) return WorkbookError(condition.message());
    return WorkbookError(std::system_category().message(static_cast<int>(error)));
}

HANDLE asHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

NewFile NewFile::create(const std::filesystem::path& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) throw FileExists{};
        throw systemError(error);
    }
    return NewFile(reinterpret_cast<std::intptr_t>(file));
}

NewFile::~NewFile() {
    if (handle_ != kClosed) CloseHandle(asHandle(handle_));
}

void NewFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(asHandle(handle_), bytes.data(), chunk, &written, nullptr))
            throw systemError(GetLastError());
        if (written == 0) throw systemError(ERROR_DISK_FULL);
        bytes.remove_prefix(written);
    }
}

void NewFile::syncToDisk() {
    if (!FlushFileBuffers(asHandle(handle_))) throw systemError(GetLastError());
}

void NewFile::close() {
    const HANDLE file = asHandle(handle_);
    handle_ = kClosed;
    if (!CloseHandle(file)) throw systemError(GetLastError());
}

// NTFS puts a rename in its journal; there is no folder handle to flush.
void syncFolder(const std::filesystem::path&) {}

void checkReplaceable(const std::filesystem::path& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
        throw systemError(error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        throw WorkbookError(std::generic_category().message(EISDIR));
    if (attributes & FILE_ATTRIBUTE_READONLY) throw WorkbookError("the file there is read-only");
    // A program that holds the file open without letting it go (Excel does)
    // makes the rename fail; opening it for deletion finds that out first.
    const HANDLE file =
        CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION)
            throw WorkbookError("the file there is open in another program");
        throw systemError(error);
    }
    CloseHandle(file);
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) return true;
    const auto folded = [](const std::filesystem::path& path) {
        std::wstring text = resolvedPath(path).wstring();
        for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
        return text;
    };
    return folded(a) == folded(b);
}

}  // namespace ratedesk::workbook
