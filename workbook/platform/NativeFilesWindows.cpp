#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "workbook/platform/NativeFiles.h"

namespace ratedesk::workbook {

// The C runtime's fopen knows no "x"; _O_EXCL does the same.
std::FILE* openForWriting(const std::filesystem::path& path, bool mustBeNew) {
    if (!mustBeNew) return _wfopen(path.c_str(), L"wb");
    const int fd =
        _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) _close(fd);
    return file;
}

}  // namespace ratedesk::workbook
