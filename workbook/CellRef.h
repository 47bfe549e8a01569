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

// The last row and column a sheet can have (XFD1048576).
inline constexpr std::size_t kGridRows = 1048576;
inline constexpr std::size_t kGridColumns = 16384;

// A 1-based row number of one to seven digits; 0 for anything else.
constexpr std::size_t parseRowNumber(std::string_view text) {
    if (text.empty() || text.size() > 7) return 0;
    std::size_t row = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        row = row * 10 + static_cast<std::size_t>(c - '0');
    }
    return row;
}

// How far parseCellName goes.
enum class CellNameLimits {
    Grid,   // nothing beyond column XFD or row 1048576
    Syntax  // any name of up to four letters and seven digits: the sheet reader
            // refuses positions beyond the grid itself, naming them
};

// Parses "B20" (letters then a row number from 1; upper or lower case
// letters). Returns nothing for anything else. Inline: the sheet reader
// parses the name of every cell.
constexpr std::optional<CellPosition> parseCellName(std::string_view text,
                                                    CellNameLimits limits = CellNameLimits::Grid) {
    std::size_t letters = 0;
    std::size_t col = 0;
    for (; letters < text.size() && letters < 4; ++letters) {
        char c = text[letters];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        col = col * 26 + static_cast<std::size_t>(c - 'A' + 1);
    }
    const std::size_t row = parseRowNumber(text.substr(letters));
    if (letters == 0 || row == 0) return std::nullopt;
    if (limits == CellNameLimits::Grid && (col > kGridColumns || row > kGridRows))
        return std::nullopt;
    return CellPosition{row - 1, col - 1};
}

}  // namespace ratedesk::workbook
