#include "workbook/CellRef.h"

#include <algorithm>

#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

namespace {
constexpr std::size_t kMaxRows = 1048576;
constexpr std::size_t kMaxCols = 16384;
}  // namespace

std::string columnName(std::size_t col) {
    std::string name;
    std::size_t n = col + 1;
    while (n > 0) {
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

std::optional<CellPosition> parseCellName(std::string_view text) {
    std::size_t i = 0;
    std::size_t col = 0;
    while (i < text.size() && i < 4) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        col = col * 26 + static_cast<std::size_t>(c - 'A' + 1);
        ++i;
    }
    if (i == 0 || col > kMaxCols) return std::nullopt;
    const std::size_t digitsStart = i;
    std::size_t row = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digitsStart < 8) {
        row = row * 10 + static_cast<std::size_t>(text[i] - '0');
        ++i;
    }
    if (i == digitsStart || i != text.size() || row == 0 || row > kMaxRows) return std::nullopt;
    return CellPosition{row - 1, col - 1};
}

CellOutOfRange::CellOutOfRange(const std::string& sheet, std::size_t row, std::size_t col,
                               std::size_t rows, std::size_t cols)
    : WorkbookError("sheet \"" + sheet + "\": cell " + cellName(row, col) +
                    " lies outside the sheet (" + std::to_string(rows) + " rows, " +
                    std::to_string(cols) + " columns)"),
      row_(row),
      col_(col) {}

}  // namespace ratedesk::workbook
