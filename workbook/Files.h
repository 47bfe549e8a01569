#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace ratedesk::workbook {

// A file this program creates and writes through one handle, from creation
// to close, so nothing can swap another file in under its name meanwhile.
// Any name the file system holds works (on Windows through the wide calls).
// Failures throw WorkbookError with the system's cause.
class NewFile {
  public:
    // Fails with FileExists rather than take over a file that is there.
    static NewFile create(const std::filesystem::path& path);
    NewFile(NewFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kClosed; }
    NewFile& operator=(NewFile&&) = delete;
    ~NewFile();

    // All of bytes, or a throw: a short write (a full disk) is a failure.
    void write(std::string_view bytes);
    // Everything written so far is on the disk, not only in the cache.
    void syncToDisk();
    void close();

    struct FileExists {};

  private:
    explicit NewFile(std::intptr_t handle) : handle_(handle) {}
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_;
};

// A file read through one handle, at any offset. Any name the file system
// holds works, as for NewFile. Failures throw WorkbookError with the cause.
class ReadingFile {
  public:
    static ReadingFile open(const std::filesystem::path& path);
    ReadingFile(ReadingFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kClosed; }
    ReadingFile& operator=(ReadingFile&&) = delete;
    ~ReadingFile();

    // Up to size bytes from offset into data; fewer only at the end of the file.
    std::size_t readAt(std::uint64_t offset, char* data, std::size_t size);

  private:
    explicit ReadingFile(std::intptr_t handle) : handle_(handle) {}
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_;
};

// The file operations of std::filesystem that the program uses, each as the
// function of that name does it. On Windows they are the wide Win32 calls on
// systemPath(path), so that a path past MAX_PATH (260 characters) works on
// every machine: the C runtime under std::filesystem takes no "\\?\" path
// everywhere, and its folder listing has a buffer of MAX_PATH.
std::filesystem::file_status fileStatus(const std::filesystem::path& path,
                                        std::error_code& error);  // std::filesystem::status
std::filesystem::file_status linkStatus(const std::filesystem::path& path,
                                        std::error_code& error);  // symlink_status
std::uintmax_t fileSize(const std::filesystem::path& path, std::error_code& error);
std::filesystem::file_time_type lastWriteTime(const std::filesystem::path& path,
                                              std::error_code& error);
// Puts from in place of to, replacing a file there (std::filesystem::rename).
void renameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                std::error_code& error);
// A file or an empty folder; false when nothing was there (std::filesystem::remove).
bool removeFile(const std::filesystem::path& path, std::error_code& error);
// The folder and those above it (std::filesystem::create_directories).
bool createFolders(const std::filesystem::path& path, std::error_code& error);
// Both name one file, by its identity (std::filesystem::equivalent).
bool equivalentFiles(const std::filesystem::path& a, const std::filesystem::path& b,
                     std::error_code& error);
// The entries of folder, each as folder / name, in the order the file system
// gives them (std::filesystem::directory_iterator); on an error, those read
// before it.
std::vector<std::filesystem::path> folderEntries(const std::filesystem::path& folder,
                                                 std::error_code& error);

inline bool isRegularFile(const std::filesystem::path& path, std::error_code& error) {
    return std::filesystem::is_regular_file(fileStatus(path, error));
}

// As std::filesystem::exists: nothing there is no error.
inline bool fileExists(const std::filesystem::path& path, std::error_code& error) {
    const std::filesystem::file_status status = fileStatus(path, error);
    if (std::filesystem::status_known(status)) error.clear();
    return std::filesystem::exists(status);
}

// The path the system's file calls are given: on Windows longPathForm of it
// against the current folder, elsewhere the path itself.
std::filesystem::path systemPath(const std::filesystem::path& path);

// The "\\?\" form of a Windows path, which the Win32 calls take past
// MAX_PATH without the machine setting that lifts it: absolute (made so
// against currentFolder, itself absolute, and its drive for "\x" and "C:x"),
// backslashes only, "." and ".." resolved, no trailing separator;
// "\\server\share\x" becomes "\\?\UNC\server\share\x". That form has
// Windows take the path as it is, so this does what Windows would have done
// with the path itself. Paths already in a device form ("\\?\", "\\.\"),
// and names of devices (NUL, CON, COM1, ...), are given back as they are.
// Text only, the same on every platform.
std::wstring longPathForm(std::wstring_view path, std::wstring_view currentFolder);

// Makes the renames in folder last through a power cut (a no-op where the
// file system has nothing for it).
void syncFolder(const std::filesystem::path& folder);

// Throws WorkbookError with the cause when a rename could not put a file in
// place of target: a folder there, a read-only file, one held open by
// another program (Windows). Nothing at target is fine.
void checkReplaceable(const std::filesystem::path& target);

// The same file: by identity where both exist (links, and the case of
// letters on Windows), else by the absolute path with links resolved.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The absolute path with links resolved as far as it exists: what sameFile
// compares when the two are not both there to compare by identity.
inline std::filesystem::path resolvedPath(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::absolute(path, error).lexically_normal() : full;
}

// Paths travel as UTF-8 text; this makes the file-system path of one, so a
// non-ASCII name survives on Windows too.
inline std::filesystem::path fileSystemPath(std::string_view utf8Path) {
    const std::u8string text(utf8Path.begin(), utf8Path.end());
    return std::filesystem::path(text);
}

// A path as UTF-8 text, for messages; any name converts, on Windows too.
inline std::string pathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace ratedesk::workbook
