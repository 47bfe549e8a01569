#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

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
