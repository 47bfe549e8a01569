#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/DateSerial.h"
#include "workbook/LargeBuffer.h"
#include "workbook/Sheet.h"

namespace ratedesk::workbook {

// The container a workbook was read from: the legacy compound file (or a
// bare BIFF stream) or an OOXML zip package.
enum class WorkbookFormat { Xls, Xlsx };

// A workbook read whole into memory, sheets in workbook order.
class Workbook {
  public:
    Workbook() = default;
    Workbook(std::vector<Sheet> sheets, DateSystem dateSystem,
             std::vector<std::vector<std::string>> mergedRanges,
             WorkbookFormat format = WorkbookFormat::Xlsx);

    std::size_t sheetCount() const { return sheets_.size(); }
    std::vector<std::string> sheetNames() const;
    // Throws NoSuchSheet.
    const Sheet& sheet(std::size_t index) const;
    const Sheet& sheet(std::string_view name) const;
    // The index of the sheet of that name; throws NoSuchSheet.
    std::size_t sheetIndex(std::string_view name) const;
    DateSystem dateSystem() const { return dateSystem_; }
    WorkbookFormat format() const { return format_; }

    // Merged ranges of a sheet as "B20:B25" texts, in document order.
    // Throws NoSuchSheet.
    const std::vector<std::string>& mergedRanges(std::string_view sheetName) const;
    const std::vector<std::string>& mergedRanges(std::size_t index) const;

  private:
    std::vector<Sheet> sheets_;
    DateSystem dateSystem_ = DateSystem::Excel1900;
    std::vector<std::vector<std::string>> merged_;  // one list per sheet
    WorkbookFormat format_ = WorkbookFormat::Xlsx;
};

// Opens an .xls (compound file) or OOXML (zip) workbook, telling them apart by
// content, never by extension. Throws WorkbookError (NotAWorkbook,
// DamagedWorkbook, EncryptedWorkbook) or std::system_error-like WorkbookError
// when the file cannot be read.
Workbook openWorkbook(const std::filesystem::path& path);
Workbook openWorkbookFromMemory(std::string_view bytes);

using FileBytes = std::vector<char, LargeAllocator<char>>;

// The whole file as openWorkbook reads it, for reading it more than one way
// without a second read: a file that is no workbook is refused from its
// first and last bytes. Throws as openWorkbook does.
FileBytes readWorkbookBytes(const std::filesystem::path& path);

}  // namespace ratedesk::workbook
