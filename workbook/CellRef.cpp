/*
 * Turns 0-based positions into A1-style names for messages, and builds the text of the
 * out-of-range error from them.
 */
#include "workbook/CellRef.h"

#include <algorithm>

#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

std::string columnName(std::size_t col) {
    std::string name;
    std::size_t n = col + 1;
    while (n > 0) {
        // Letters have no zero digit, so each step works on n - 1 and yields the last letter
        // first: column 27 gives n = 28, then B, then n = 1, then A, reversed to "AB".
        const std::size_t rem = (n - 1) % 26;
        name.push_back(static_cast<char>('A' + rem));
        n = (n - 1) / 26;
    }
    std::reverse(name.begin(), name.end());
    return name;
}

std::string cellName(std::size_t row, std::size_t col) {
    return columnName(col) + std::to_string(row + 1);
}

CellOutOfRange::CellOutOfRange(const std::string& sheet, std::size_t row, std::size_t col,
                               std::size_t rows, std::size_t cols)
    : WorkbookError("sheet \"" + sheet + "\": cell " + cellName(row, col) +
                    " lies outside the sheet (" + std::to_string(rows) + " rows, " +
                    std::to_string(cols) + " columns)"),
      row_(row),
      col_(col) {}

}  // namespace ratedesk::workbook
