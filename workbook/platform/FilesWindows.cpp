#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cwctype>
#include <string>
#include <system_error>
#include <vector>

#include "workbook/Files.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

namespace {

namespace fs = std::filesystem;

// In the C library's words where there are some, as on Linux ("No space
// left on device"), else in Windows' own.
std::error_code codeOf(DWORD error) {
    // Several Windows errors mean that nothing is there, a bad network path or an ill-formed name
    // among them; one shared code lets isNotFound test for a single value.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_BAD_NETPATH || error == ERROR_INVALID_NAME)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    if (error == ERROR_ACCESS_DENIED) return std::make_error_code(std::errc::permission_denied);
    // The library's own table translates the numbers it knows, ERROR_DISK_FULL to
    // no_space_on_device for one; others keep the system category and so Windows' text.
    const std::error_condition condition =
        std::system_category().default_error_condition(static_cast<int>(error));
    if (condition.category() == std::generic_category())
        return {condition.value(), std::generic_category()};
    return {static_cast<int>(error), std::system_category()};
}

WorkbookError systemError(DWORD error) { return WorkbookError(codeOf(error).message()); }

HANDLE asHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::wstring currentFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
        if (size == 0) return {};
        // On success the result leaves out the terminating null; when the buffer is too small it
        // is the size needed, null included. So only a result below the buffer's size is a
        // success, and otherwise the loop asks again with the larger buffer.
        if (size < folder.size()) {
            folder.resize(size);
            return folder;
        }
        folder.resize(size);
    }
}

// The name every Win32 call here is given.
std::wstring longName(const fs::path& path) { return longPathForm(path.native(), currentFolder()); }

// A device, or no path to make absolute: the C runtime's calls know these.
bool isLongForm(const std::wstring& name) { return name.starts_with(L"\\\\?\\"); }

// volume and index stay 0 when the attributes came without a handle, so such files must not be
// compared by them.
struct FileInfo {
    DWORD attributes = 0;
    std::uint64_t size = 0;
    FILETIME written{};
    DWORD volume = 0;
    std::uint64_t index = 0;
    bool identified = false;  // volume and index known
};

// What is at name, through a link (follow) or of the link itself.
bool infoOf(const std::wstring& name, bool follow, FileInfo& info, DWORD& error) {
    // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW opens no folder; FILE_FLAG_OPEN_REPARSE_POINT
    // opens a link rather than what it leads to.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // An access of 0 asks for no right to the data, so a file the user may not read can still be
    // described; the wide share mode gets along with handles other programs hold.
    const HANDLE file =
        CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, flags, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION data{};
        const bool read = GetFileInformationByHandle(file, &data);
        // Taken before CloseHandle, which can replace the last error.
        error = read ? ERROR_SUCCESS : GetLastError();
        CloseHandle(file);
        if (!read) return false;
        info.attributes = data.dwFileAttributes;
        info.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        info.written = data.ftLastWriteTime;
        info.volume = data.dwVolumeSerialNumber;
        info.index = (std::uint64_t{data.nFileIndexHigh} << 32) | data.nFileIndexLow;
        info.identified = true;
        return true;
    }
    error = GetLastError();
    // Only a refusal leads on to the second query; after other errors, such as a missing file, the
    // answer is final.
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
    // A file that takes no handle at all (the page file) still has attributes.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) {
        error = GetLastError();
        return false;
    }
    info.attributes = data.dwFileAttributes;
    info.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    info.written = data.ftLastWriteTime;
    return true;
}

bool isNotFound(DWORD error) { return codeOf(error) == std::errc::no_such_file_or_directory; }

// A link or a junction: what a folder walk does not go through.
bool isLink(const std::wstring& name, DWORD attributes) {
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    WIN32_FIND_DATAW data{};
    const HANDLE find =
        FindFirstFileExW(name.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    // With the reparse attribute set, dwReserved0 holds the reparse tag. Other tags, those of
    // cloud storage placeholders for example, do not count as links.
    return data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
           data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT;
}

fs::file_status statusOf(const fs::path& path, bool follow, std::error_code& error) {
    const std::wstring name = longName(path);
    if (!isLongForm(name))
        return follow ? fs::status(path, error) : fs::symlink_status(path, error);
    error.clear();
    FileInfo info;
    DWORD failure = ERROR_SUCCESS;
    if (!infoOf(name, follow, info, failure)) {
        // A missing file sets error and also gives the type not_found, other failures give none,
        // so a caller that accepts absence can test the type.
        error = codeOf(failure);
        return fs::file_status(isNotFound(failure) ? fs::file_type::not_found
                                                   : fs::file_type::none);
    }
    if (!follow && isLink(name, info.attributes)) return fs::file_status(fs::file_type::symlink);
    return fs::file_status((info.attributes & FILE_ATTRIBUTE_DIRECTORY) ? fs::file_type::directory
                                                                        : fs::file_type::regular);
}

}  // namespace

NewFile NewFile::create(const std::filesystem::path& path) {
    // CREATE_NEW tests and creates in one step, and a share mode of 0 keeps others from opening
    // the file until this handle is closed.
    const HANDLE file = CreateFileW(longName(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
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
        // WriteFile counts in 32 bits, so a piece is at most 1 GiB: 2.5 GiB go out as 1, 1 and 0.5
        // when each call takes all it is given.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(asHandle(handle_), bytes.data(), chunk, &written, nullptr))
            throw systemError(GetLastError());
        // A success that wrote nothing would repeat forever, so it is reported as a full disk.
        if (written == 0) throw systemError(ERROR_DISK_FULL);
        bytes.remove_prefix(written);
    }
}

void NewFile::syncToDisk() {
    if (!FlushFileBuffers(asHandle(handle_))) throw systemError(GetLastError());
}

void NewFile::close() {
    const HANDLE file = asHandle(handle_);
    // Given up before the call, so that a throw leaves the destructor nothing to close a second
    // time.
    handle_ = kClosed;
    if (!CloseHandle(file)) throw systemError(GetLastError());
}

ReadingFile ReadingFile::open(const std::filesystem::path& path) {
    // Others may go on writing or renaming it, as the C runtime lets them.
    const HANDLE file = CreateFileW(longName(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw systemError(GetLastError());
    return ReadingFile(reinterpret_cast<std::intptr_t>(file));
}

ReadingFile::~ReadingFile() {
    if (handle_ != kClosed) CloseHandle(asHandle(handle_));
}

std::size_t ReadingFile::readAt(std::uint64_t offset, char* data, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        // The OVERLAPPED only carries the position, as the handle was opened for synchronous use;
        // position 4,294,967,301 splits into OffsetHigh 1 and Offset 5.
        OVERLAPPED at{};
        const std::uint64_t position = offset + filled;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - filled, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(asHandle(handle_), data + filled, chunk, &got, &at)) {
            const DWORD error = GetLastError();
            // With an explicit position, a read at the end can fail with this error instead of
            // succeeding with 0 bytes; both end the loop and give a short count.
            if (error == ERROR_HANDLE_EOF) break;
            throw systemError(error);
        }
        if (got == 0) break;
        filled += got;
    }
    return filled;
}

std::filesystem::file_status fileStatus(const std::filesystem::path& path, std::error_code& error) {
    return statusOf(path, true, error);
}

std::filesystem::file_status linkStatus(const std::filesystem::path& path, std::error_code& error) {
    return statusOf(path, false, error);
}

std::uintmax_t fileSize(const std::filesystem::path& path, std::error_code& error) {
    const std::wstring name = longName(path);
    if (!isLongForm(name)) return fs::file_size(path, error);
    FileInfo info;
    DWORD failure = ERROR_SUCCESS;
    if (!infoOf(name, true, info, failure)) {
        error = codeOf(failure);
        return static_cast<std::uintmax_t>(-1);
    }
    // infoOf opens a folder as readily as a file, so a folder has to be refused here.
    if (info.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = std::make_error_code(std::errc::is_a_directory);
        return static_cast<std::uintmax_t>(-1);
    }
    error.clear();
    return info.size;
}

std::filesystem::file_time_type lastWriteTime(const std::filesystem::path& path,
                                              std::error_code& error) {
    const std::wstring name = longName(path);
    if (!isLongForm(name)) return fs::last_write_time(path, error);
    FileInfo info;
    DWORD failure = ERROR_SUCCESS;
    if (!infoOf(name, true, info, failure)) {
        error = codeOf(failure);
        return fs::file_time_type::min();
    }
    error.clear();
    // 100-nanosecond steps since 1601.
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    // FILETIME counts from 1601 and sys_time from 1970; the constant below is 11,644,473,600
    // seconds in these steps. A count of 116,444,736,010,000,000 thus becomes one second after the
    // start of 1970.
    const std::uint64_t ticks =
        (std::uint64_t{info.written.dwHighDateTime} << 32) | info.written.dwLowDateTime;
    constexpr std::int64_t kTicksTo1970 = 116'444'736'000'000'000;
    const std::chrono::sys_time<Ticks> written{
        Ticks(static_cast<std::int64_t>(ticks) - kTicksTo1970)};
    // from_sys moves the time to the file clock, which may have another epoch; the cast fits it to
    // that clock's precision.
    return std::chrono::time_point_cast<fs::file_time_type::duration>(
        fs::file_time_type::clock::from_sys(written));
}

void renameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                std::error_code& error) {
    error.clear();
    // Replaces an existing target and returns only when the move is on disk. Without
    // MOVEFILE_COPY_ALLOWED a file move to another volume fails instead of turning into a copy.
    if (!MoveFileExW(longName(from).c_str(), longName(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = codeOf(GetLastError());
}

bool removeFile(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    const std::wstring name = longName(path);
    // These are the attributes of a link itself. A link to a folder carries the folder attribute,
    // so RemoveDirectoryW takes the link away and leaves its target.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD failure = GetLastError();
        // Nothing to remove is no error: the result is false with error clear.
        if (!isNotFound(failure)) error = codeOf(failure);
        return false;
    }
    const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(name.c_str())
                                                                 : DeleteFileW(name.c_str());
    if (!removed) {
        const DWORD failure = GetLastError();
        if (isNotFound(failure)) return false;
        error = codeOf(failure);
    }
    return removed;
}

bool createFolders(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    const std::wstring name = longName(path);
    if (!isLongForm(name)) return fs::create_directories(path, error);
    // Each folder from the root down; the root and a share are there.
    const std::size_t rootEnd = name.starts_with(L"\\\\?\\UNC\\")
                                    ? name.find(L'\\', name.find(L'\\', 8) + 1)
                                    : name.find(L'\\', 4);
    bool made = false;
    // end is the separator after the part already dealt with. For \\?\C:\a\b it starts at 6, after
    // the drive, and the folders tried are \\?\C:\a and then the whole name, where find gives npos
    // and the loop ends. For \\?\UNC\server\share\a it starts after the share.
    for (std::size_t end = rootEnd; end != std::wstring::npos && end + 1 < name.size();) {
        end = name.find(L'\\', end + 1);
        const std::wstring folder = name.substr(0, end);
        if (CreateDirectoryW(folder.c_str(), nullptr)) {
            made = true;
            continue;
        }
        // Kept now, as the attribute query below may replace the last error.
        const DWORD failure = GetLastError();
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        // There already (some folders say "access denied" to a new one there).
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        error = failure == ERROR_ALREADY_EXISTS ? std::make_error_code(std::errc::not_a_directory)
                                                : codeOf(failure);
        return false;
    }
    return made;
}

bool equivalentFiles(const std::filesystem::path& a, const std::filesystem::path& b,
                     std::error_code& error) {
    FileInfo first;
    FileInfo second;
    DWORD failure = ERROR_SUCCESS;
    if (!infoOf(longName(a), true, first, failure) || !infoOf(longName(b), true, second, failure)) {
        error = codeOf(failure);
        return false;
    }
    error.clear();
    // Without volume and index there is no telling whether the two are one file, so the answer is
    // an error and not a plain false.
    if (!first.identified || !second.identified) {
        error = std::make_error_code(std::errc::not_supported);
        return false;
    }
    // A file index is unique only within its volume, hence both are compared.
    return first.volume == second.volume && first.index == second.index;
}

std::vector<std::filesystem::path> folderEntries(const std::filesystem::path& folder,
                                                 std::error_code& error) {
    error.clear();
    std::vector<fs::path> entries;
    std::wstring pattern = longName(folder);
    if (!pattern.ends_with(L'\\')) pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD failure = GetLastError();
        // No entry at all, which a drive's root can have, is no failure.
        const DWORD attributes = GetFileAttributesW(longName(folder).c_str());
        if (failure != ERROR_FILE_NOT_FOUND || attributes == INVALID_FILE_ATTRIBUTES ||
            !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            error = codeOf(failure);
        return entries;
    }
    do {
        const std::wstring_view name(data.cFileName);
        // Entries are built on folder as given, not on its long form, so callers get paths of the
        // kind they passed in.
        if (name != L"." && name != L"..") entries.push_back(folder / fs::path(data.cFileName));
    } while (FindNextFileW(find, &data));
    // FindNextFileW returns false at the end and on failure alike; the last error tells which, and
    // is read before FindClose can change it. Entries found before a failure are still returned.
    const DWORD failure = GetLastError();
    FindClose(find);
    if (failure != ERROR_NO_MORE_FILES) error = codeOf(failure);
    return entries;
}

std::filesystem::path systemPath(const std::filesystem::path& path) {
    return fs::path(longName(path));
}

// NTFS puts a rename in its journal; there is no folder handle to flush.
void syncFolder(const std::filesystem::path&) {}

void checkReplaceable(const std::filesystem::path& target) {
    const std::wstring name = longName(target);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
        throw systemError(error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        throw WorkbookError(std::generic_category().message(EISDIR));
    // The rename would fail on such a target too; stopping here gives the user a plain reason.
    if (attributes & FILE_ATTRIBUTE_READONLY) throw WorkbookError("the file there is read-only");
    // A program that holds the file open without letting it go (Excel does)
    // makes the rename fail; opening it for deletion finds that out first.
    const HANDLE file =
        CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
    // False covers both different files and a failed query, such as a file not yet there; the
    // resolved paths then decide.
    if (equivalentFiles(a, b, error)) return true;
    // Windows names normally ignore case, so resolved paths that differ only as Rates.xlsx and
    // RATES.XLSX do must compare equal.
    const auto folded = [](const std::filesystem::path& path) {
        std::wstring text = resolvedPath(path).wstring();
        for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
        return text;
    };
    return folded(a) == folded(b);
}

}  // namespace ratedesk::workbook
