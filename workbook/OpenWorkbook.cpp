#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "workbook/CellFills.h"
#include "workbook/Files.h"
#include "workbook/LargeBuffer.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"
#include "workbook/xls/CompoundFile.h"
#include "workbook/xls/XlsReader.h"
#include "workbook/xlsx/XlsxReader.h"
#include "workbook/xlsx/ZipArchive.h"

namespace ratedesk::workbook {

namespace {

constexpr std::string_view kCompoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::string_view kZipSignature("PK\x03\x04", 4);
constexpr std::string_view kEmptyZipSignature("PK\x05\x06", 4);

bool isZip(std::string_view bytes) {
    return bytes.starts_with(kZipSignature) || bytes.starts_with(kEmptyZipSignature);
}

// BIFF2 to BIFF8 BOF record ids, for bare streams without a compound file.
bool startsWithBiffBof(std::string_view bytes) {
    if (bytes.size() < 4) return false;
    const auto lo = static_cast<unsigned char>(bytes[0]);
    const auto hi = static_cast<unsigned char>(bytes[1]);
    return lo == 0x09 && (hi == 0x00 || hi == 0x02 || hi == 0x04 || hi == 0x08);
}

// Up to count bytes from offset; fewer at the end of the file.
std::string readAt(ReadingFile& in, std::uint64_t offset, std::uint64_t count) {
    std::string bytes(static_cast<std::size_t>(count), '\0');
    bytes.resize(in.readAt(offset, bytes.data(), bytes.size()));
    return bytes;
}

// Reads the header and, for a zip, its last 64 KiB: a file that is no
// workbook is refused before the rest of it, whatever its size, is read.
// Returns how much of the file is worth reading: a compound file's header
// says how much of it its sectors can span.
std::uint64_t checkStartAndEnd(ReadingFile& in, std::uint64_t size) {
    const std::string head = readAt(in, 0, 512);
    if (head.starts_with(kCompoundFileSignature)) return xls::CompoundFile::checkSizes(head, size);
    if (startsWithBiffBof(head)) return size;
    if (isZip(head)) {
        const std::uint64_t tailSize = std::min(size, xlsx::ZipArchive::kEndSearch);
        if (readAt(in, size - tailSize, tailSize).rfind(kEmptyZipSignature) == std::string::npos)
            throw DamagedWorkbook(
                "the zip container is broken: its last 64 KiB hold no end of central directory");
        return size;
    }
    throw NotAWorkbook(head.empty() ? "the file is empty" : "");
}

}  // namespace

Workbook openWorkbookFromMemory(std::string_view bytes) {
    if (bytes.starts_with(kCompoundFileSignature) || startsWithBiffBof(bytes))
        return xls::readXls(bytes);
    if (isZip(bytes)) return xlsx::readXlsx(bytes);
    throw NotAWorkbook(bytes.empty() ? "the file is empty" : "");
}

FileBytes readWorkbookBytes(const std::filesystem::path& path) {
    if (path.empty()) throw WorkbookError("no file was chosen");
    // Only a regular file has an end: a pipe or device would block the
    // read or never finish it, and a folder fails only on reading.
    std::error_code error;
    const std::filesystem::file_status status = fileStatus(path, error);
    if (error) throw WorkbookError("cannot open " + path.string() + ": " + error.message());
    if (std::filesystem::is_directory(status))
        throw WorkbookError("cannot open " + path.string() + ": it is a folder, not a file");
    if (!std::filesystem::is_regular_file(status))
        throw WorkbookError("cannot open " + path.string() +
                            ": it is not a regular file (a device, pipe or socket)");
    std::optional<ReadingFile> opened;
    try {
        opened.emplace(ReadingFile::open(path));
    } catch (const WorkbookError& e) {
        throw WorkbookError("cannot open " + path.string() + ": " + e.what());
    }
    ReadingFile& in = *opened;
    std::error_code sizeError;
    const auto size = fileSize(path, sizeError);
    // Past what a compound file's sectors can span nothing is read (a
    // sparse 4 GiB file behind a small header).
    const std::uint64_t worth = sizeError ? 0 : checkStartAndEnd(in, size);
    const bool cut = !sizeError && worth < size;
    // Read in large blocks into a buffer sized once: byte-wise stream
    // iteration took longer than parsing a whole .xls.
    FileBytes bytes;
    try {
        // Straight into the buffer; a file that grows meanwhile is read on.
        std::size_t filled = 0;
        bytes.resize(sizeError ? std::size_t{1} << 20
                               : static_cast<std::size_t>(worth) + (cut ? 0 : 1));
        while (filled < bytes.size()) {
            const std::size_t wanted = bytes.size() - filled;
            const std::size_t got = in.readAt(filled, bytes.data() + filled, wanted);
            filled += got;
            if (got < wanted || cut) break;  // the end of the file, or of what is worth reading
            bytes.resize(bytes.size() * 2);
        }
        bytes.resize(filled);
    } catch (const WorkbookError& e) {
        throw WorkbookError("cannot read " + path.string() + ": " + e.what());
    } catch (const std::exception&) {
        throw WorkbookError("cannot read " + path.string() + ": " + std::strerror(errno));
    }
    return bytes;
}

Workbook openWorkbook(const std::filesystem::path& path) {
    const FileBytes bytes = readWorkbookBytes(path);
    return openWorkbookFromMemory(std::string_view(bytes.data(), bytes.size()));
}

std::vector<CellFill> readSolidFillsFromMemory(std::string_view bytes, std::size_t sheetIndex) {
    if (isZip(bytes)) return xlsx::readSolidFills(bytes, sheetIndex);
    // Legacy workbooks: the cells are read, their fills are not. The sheet
    // must still exist.
    const Workbook book = openWorkbookFromMemory(bytes);
    static_cast<void>(book.sheet(sheetIndex));
    return {};
}

std::vector<CellFill> readSolidFills(const std::filesystem::path& path, std::size_t sheetIndex) {
    const FileBytes bytes = readWorkbookBytes(path);
    return readSolidFillsFromMemory(std::string_view(bytes.data(), bytes.size()), sheetIndex);
}

}  // namespace ratedesk::workbook
