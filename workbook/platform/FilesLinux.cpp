/*
 * Puts the workbook code's file operations on POSIX calls: creating and writing a new file,
 * reading at an offset, and questions about paths and folders. The two file classes own one
 * descriptor each, which the destructor releases unless close has given it up, so writing and
 * syncing must come before close. Calls made through a descriptor throw a WorkbookError with the
 * system's text, while most path functions hand a std::error_code back.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "workbook/Files.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

namespace {

WorkbookError systemError(int error) { return WorkbookError(std::strerror(error)); }

}  // namespace

NewFile NewFile::create(const std::filesystem::path& path) {
    // O_EXCL makes the existence test and the creation one step, so a file another process makes
    // in between is not overwritten; a symbolic link at the path counts as existing, even a
    // dangling one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) throw FileExists{};
        throw systemError(errno);
    }
    return NewFile(fd);
}

NewFile::~NewFile() {
    // An error from close is lost here; a caller that needs it calls close() first.
    if (handle_ != kClosed) ::close(static_cast<int>(handle_));
}

void NewFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // The kernel may take fewer bytes than offered: of 10 bytes with 6 taken, the next round
        // offers the last 4.
        const ssize_t written = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw systemError(errno);
        }
        // A short write is followed by one that says why (ENOSPC, EFBIG).
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void NewFile::syncToDisk() {
    if (::fsync(static_cast<int>(handle_)) != 0) throw systemError(errno);
}

void NewFile::close() {
    const int fd = static_cast<int>(handle_);
    // Cleared first, so that after a throw the destructor does not close the number again; by then
    // it could belong to another file.
    handle_ = kClosed;
    // Linux closes the descriptor even when close reports an error.
    if (::close(fd) != 0 && errno != EINTR) throw systemError(errno);
}

void syncFolder(const std::filesystem::path& folder) {
    // An empty folder is what parent_path gives for a bare file name, and stands for the current
    // folder.
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw systemError(errno);
    const int result = ::fsync(fd);
    // Kept before close, which can overwrite errno.
    const int error = errno;
    ::close(fd);
    // Some file systems keep no folder data to sync and say so.
    if (result != 0 && error != EINVAL && error != ENOTSUP) throw systemError(error);
}

void checkReplaceable(const std::filesystem::path& target) {
    struct stat status {};
    // lstat looks at a link itself, since rename replaces the link and not its target; so a link
    // to a folder passes.
    if (::lstat(target.c_str(), &status) != 0) {
        if (errno == ENOENT) return;
        throw systemError(errno);
    }
    if (S_ISDIR(status.st_mode)) throw WorkbookError(std::generic_category().message(EISDIR));
}

ReadingFile ReadingFile::open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw systemError(errno);
    return ReadingFile(fd);
}

ReadingFile::~ReadingFile() {
    if (handle_ != kClosed) ::close(static_cast<int>(handle_));
}

// Fills data unless the file ends first: 20 bytes asked at offset 90 of a 100-byte file return 10.
std::size_t ReadingFile::readAt(std::uint64_t offset, char* data, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::pread(static_cast<int>(handle_), data + filled, size - filled,
                                    static_cast<off_t>(offset + filled));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw systemError(errno);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

// Linux takes any path of the file system: std::filesystem's calls as they are.
std::filesystem::file_status fileStatus(const std::filesystem::path& path, std::error_code& error) {
    return std::filesystem::status(path, error);
}

std::filesystem::file_status linkStatus(const std::filesystem::path& path, std::error_code& error) {
    return std::filesystem::symlink_status(path, error);
}

std::uintmax_t fileSize(const std::filesystem::path& path, std::error_code& error) {
    return std::filesystem::file_size(path, error);
}

std::filesystem::file_time_type lastWriteTime(const std::filesystem::path& path,
                                              std::error_code& error) {
    return std::filesystem::last_write_time(path, error);
}

void renameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                std::error_code& error) {
    std::filesystem::rename(from, to, error);
}

bool removeFile(const std::filesystem::path& path, std::error_code& error) {
    return std::filesystem::remove(path, error);
}

bool createFolders(const std::filesystem::path& path, std::error_code& error) {
    return std::filesystem::create_directories(path, error);
}

bool equivalentFiles(const std::filesystem::path& a, const std::filesystem::path& b,
                     std::error_code& error) {
    return std::filesystem::equivalent(a, b, error);
}

std::vector<std::filesystem::path> folderEntries(const std::filesystem::path& folder,
                                                 std::error_code& error) {
    std::vector<std::filesystem::path> entries;
    // An error ends the walk but the entries gathered so far are still returned, so error tells
    // whether the list is complete.
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        entries.push_back(it->path());
    return entries;
}

std::filesystem::path systemPath(const std::filesystem::path& path) { return path; }

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    // Two hard links to one file count as the same. When this is false or fails, as for a missing
    // file, the resolved paths decide.
    if (std::filesystem::equivalent(a, b, error)) return true;
    return resolvedPath(a) == resolvedPath(b);
}

}  // namespace ratedesk::workbook
