#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "workbook/LargeBuffer.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"
#include "workbook/xls/XlsReader.h"
#include "workbook/xlsx/XlsxReader.h"

namespace ratedesk::workbook {

namespace {

constexpr std::string_view kCompoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::string_view kZipSignature("PK\x03\x04", 4);
constexpr std::string_view kEmptyZipSignature("PK\x05\x06", 4);

// BIFF2 to BIFF8 BOF record ids, for bare streams without a compound file.
bool startsWithBiffBof(std::string_view bytes) {
    if (bytes.size() < 4) return false;
    const auto lo = static_cast<unsigned char>(bytes[0]);
    const auto hi = static_cast<unsigned char>(bytes[1]);
    return lo == 0x09 && (hi == 0x00 || hi == 0x02 || hi == 0x04 || hi == 0x08);
}

}  // namespace

Workbook openWorkbookFromMemory(std::string_view bytes) {
    if (bytes.starts_with(kCompoundFileSignature) || startsWithBiffBof(bytes))
        return xls::readXls(bytes);
    if (bytes.starts_with(kZipSignature) || bytes.starts_with(kEmptyZipSignature))
        return xlsx::readXlsx(bytes);
    throw NotAWorkbook(bytes.empty() ? "the file is empty" : "");
}

Workbook openWorkbook(const std::filesystem::path& path) {
    if (path.empty()) throw WorkbookError("no file was chosen");
    // A folder opens as a stream on some systems and fails only on reading.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw WorkbookError("cannot open " + path.string() + ": it is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw WorkbookError("cannot open " + path.string() + ": " + std::strerror(errno));
    // Read in large blocks into a buffer sized once: byte-wise stream
    // iteration took longer than parsing a whole .xls.
    std::vector<char, LargeAllocator<char>> bytes;
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    try {
        // Straight into the buffer; a file that grows meanwhile is read on.
        std::size_t filled = 0;
        bytes.resize(sizeError ? std::size_t{1} << 20 : static_cast<std::size_t>(size) + 1);
        while (in.read(bytes.data() + filled, static_cast<std::streamsize>(bytes.size() - filled)),
               in.gcount() > 0) {
            filled += static_cast<std::size_t>(in.gcount());
            if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
        }
        bytes.resize(filled);
    } catch (const std::exception&) {
        throw WorkbookError("cannot read " + path.string() + ": " + std::strerror(errno));
    }
    if (in.bad()) throw WorkbookError("cannot read " + path.string());
    return openWorkbookFromMemory(std::string_view(bytes.data(), bytes.size()));
}

}  // namespace ratedesk::workbook
