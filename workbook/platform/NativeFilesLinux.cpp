/*
 * Opens files for binary writing through fopen, whose x flag refuses existing ones.
 */
#include "workbook/platform/NativeFiles.h"

namespace ratedesk::workbook {

std::FILE* openForWriting(const std::filesystem::path& path, bool mustBeNew) {
    return std::fopen(path.c_str(), mustBeNew ? "wbx" : "wb");
}

}  // namespace ratedesk::workbook
