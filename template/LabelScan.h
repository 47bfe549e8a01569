#pragma once

#include <optional>
#include <string_view>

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

// True when the cell holds text equal to label.
bool holdsLabel(const workbook::Sheet& sheet, std::size_t row, std::size_t col,
                std::string_view label);

}  // namespace ratedesk
