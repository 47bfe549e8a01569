#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "template/ConversionError.h"
#include "workbook/CellRef.h"
#include "workbook/Sheet.h"

namespace ratedesk {

// Label scans look for a cell whose text equals the label exactly (same
// characters and case, no trimming); a number never equals a label. Rows are
// visited from the top, the cells of a row from column A.

// The leftmost hit in the topmost row that holds the label.
std::optional<workbook::CellPosition> firstOccurrence(const workbook::Sheet& sheet,
                                                      std::string_view label);

// The leftmost hit in the bottom-most row that holds the label.
std::optional<workbook::CellPosition> lastOccurrence(const workbook::Sheet& sheet,
                                                     std::string_view label);

// A label the conversion cannot do without, missing from the sheet:
//   no cell holds "POL", so the heading row cannot be found
ConversionError missingLabel(const workbook::Sheet& sheet, std::string_view label,
                             std::string_view consequence);

// The first or last occurrence of such a label; throws missingLabel where none is.
workbook::CellPosition requireFirstOccurrence(const workbook::Sheet& sheet, std::string_view label,
                                              std::string_view consequence);
workbook::CellPosition requireLastOccurrence(const workbook::Sheet& sheet, std::string_view label,
                                             std::string_view consequence);

// Visits the non-empty texts of one row left to right as visit(column,
// text), so a scan costs what the row holds, not the sheet's width; numbers
// and empty cells, which equal no label, are passed over. Stops at the first
// visit that returns true, and says whether one did.
template <typename Visit>
bool visitRowTexts(const workbook::Sheet& sheet, std::size_t row, Visit&& visit) {
    return sheet.visitStoredCells(row, [&](std::size_t col, const workbook::CellView& value) {
        const auto* text = std::get_if<std::string_view>(&value);
        return text != nullptr && !text->empty() && visit(col, *text);
    });
}

// True when the cell holds text equal to label.
bool holdsLabel(const workbook::Sheet& sheet, std::size_t row, std::size_t col,
                std::string_view label);

}  // namespace ratedesk
