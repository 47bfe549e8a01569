#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ratedesk::workbook {

// A1-style references; rows and columns are 0-based here.
struct CellPosition {
    std::size_t row = 0;
    std::size_t col = 0;
    bool operator==(const CellPosition&) const = default;
};

// Column letters for a 0-based column index: 0 -> "A", 26 -> "AA".
std::string columnName(std::size_t col);

// "C7" for row 6, column 2.
std::string cellName(std::size_t row, std::size_t col);

// Parses "B20" (letters then a row number from 1; upper or lower case letters).
// Returns nothing for anything else, or beyond column XFD / row 1048576.
std::optional<CellPosition> parseCellName(std::string_view text);

}  // namespace ratedesk::workbook
