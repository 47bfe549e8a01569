#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "workbook/Files.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

namespace {

WorkbookError systemError(int error) { return WorkbookError(std::strerror(error)); }

}  // namespace

NewFile NewFile::create(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) throw FileExists{};
        throw systemError(errno);
    }
    return NewFile(fd);
}

NewFile::~NewFile() {
    if (handle_ != kClosed) ::close(static_cast<int>(handle_));
}

void NewFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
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
    handle_ = kClosed;
    // Linux closes the descriptor even when close reports an error.
    if (::close(fd) != 0 && errno != EINTR) throw systemError(errno);
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw systemError(errno);
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems keep no folder data to sync and say so.
    if (result != 0 && error != EINVAL && error != ENOTSUP) throw systemError(error);
}

void checkReplaceable(const std::filesystem::path& target) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0) {
        if (errno == ENOENT) return;
        throw systemError(errno);
    }
    if (S_ISDIR(status.st_mode)) throw WorkbookError(std::generic_category().message(EISDIR));
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) return true;
    return resolvedPath(a) == resolvedPath(b);
}

}  // namespace ratedesk::workbook
