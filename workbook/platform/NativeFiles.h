#pragma once

#include <cstdio>
#include <filesystem>

namespace ratedesk::workbook {

// Opens path for writing bytes, under any name the file system holds (on
// Windows through the wide-character calls; the narrow ones take only the
// ANSI code page). With mustBeNew it fails with EEXIST rather than take over
// a file that is there. nullptr and errno on failure.
std::FILE* openForWriting(const std::filesystem::path& path, bool mustBeNew);

}  // namespace ratedesk::workbook
