#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "workbook/CellValue.h"

namespace ratedesk::workbook {

// A solid pattern fill; colours are ARGB (0xFFFF0000 is opaque red).
struct SolidFill {
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
    bool operator==(const SolidFill&) const = default;
};

// A new workbook with one sheet, built in memory and written as OOXML.
// Rows and columns are 1-based (1 to 1048576 and 1 to 16384; others throw
// WorkbookError).
class NewWorkbook {
  public:
    // Empty text leaves (or makes) the cell empty; its fill stays.
    void set(std::size_t row, std::size_t col, const CellValue& value);
    void setText(std::size_t row, std::size_t col, std::string_view text);
    void setNumber(std::size_t row, std::size_t col, double value);
    void setFill(std::size_t row, std::size_t col, SolidFill fill);

    // What was written; nothing for an empty cell.
    std::optional<CellValue> value(std::size_t row, std::size_t col) const;
    std::optional<SolidFill> fill(std::size_t row, std::size_t col) const;
    // Last row that holds a value or a fill; 0 for an empty sheet.
    std::size_t lastRow() const;

    // Writes an OOXML package to path, whatever its extension, replacing an
    // existing file. The package is written beside the target and renamed
    // over it, so a failed save leaves no half-written file. Throws
    // WorkbookError naming the path. Numbers must be finite and texts UTF-8
    // of at most 32767 characters.
    void save(const std::filesystem::path& path) const;

  private:
    void checkCells() const;
    void writePackage(const std::filesystem::path& file) const;

    struct Cell {
        std::optional<CellValue> value;
        std::optional<SolidFill> fill;
    };
    std::map<std::pair<std::size_t, std::size_t>, Cell> cells_;
};

}  // namespace ratedesk::workbook
