#pragma once

#include <nlohmann/json.hpp>

#include "workbook/Workbook.h"

namespace ratedesk::workbook {

// Above this many cells (rows x cols) a sheet's cells are not written as a
// grid: one value at XFD1048576 would make a grid of 17 billion empty texts.
// Carrier sheets stay far below it (50,000 lines of 25 columns are 1.25
// million).
inline constexpr std::size_t kDumpGridLimit = std::size_t{1} << 22;

// {"name", "rows", "cols", "cells": [[...], ...], "merged": [...]}: text as a
// JSON string, numbers as JSON numbers (a non-finite one as "NaN"). A sheet
// whose grid is larger than kDumpGridLimit has "stored_cells": [[row, col,
// value], ...] in place of "cells", the cells that hold a value in row
// order, 0-based like the grid. Without either when withCells is false.
nlohmann::json dumpSheet(const Workbook& book, std::size_t index, bool withCells);

// {"sheets": [names], "date_system": 1900|1904}
nlohmann::json dumpHeader(const Workbook& book);

}  // namespace ratedesk::workbook
