#pragma once

// What a conversion must write, cell by cell with fills, and the check of a
// workbook built in memory against it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "template/RateTemplate.h"
#include "workbook/CellRef.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk::test {

using workbook::CellValue;
using workbook::SolidFill;

inline CellValue T(const char* text) { return std::string(text); }

struct ExpectedCell {
    CellValue value;
    std::optional<SolidFill> fill;
};
// 1-based (row, column).
using ExpectedSheet = std::map<std::pair<std::size_t, std::size_t>, ExpectedCell>;

inline void put(ExpectedSheet& sheet, std::size_t row, std::size_t col, CellValue value,
                std::optional<SolidFill> fill = std::nullopt) {
    if (workbook::isEmpty(value) && !fill) return;
    sheet[{row, col}] = {std::move(value), fill};
}

inline std::optional<SolidFill> marker(bool marked) {
    return marked ? std::optional(kMarkerFill) : std::nullopt;
}

// A Filled sheet holding only its headings, in row 1.
inline ExpectedSheet expectedHeadings() {
    ExpectedSheet sheet;
    for (std::size_t col = 1; col <= kTemplateHeadings.size(); ++col)
        put(sheet, 1, col, std::string(kTemplateHeadings[col - 1]));
    return sheet;
}

// The cells every sea carrier writes in a Filled data row: the two ports
// (red where unresolved), the constant cells, container, commodity, dates.
struct FilledLine {
    CellValue origin;
    bool originMarked;
    CellValue dest;
    bool destMarked;
    CellValue container;
    CellValue commodity;
    CellValue start;
    CellValue expiry;
};

inline void putFilledLine(ExpectedSheet& sheet, std::size_t row, const FilledLine& line) {
    put(sheet, row, 1, line.origin, marker(line.originMarked));
    put(sheet, row, 2, line.dest, marker(line.destMarked));
    put(sheet, row, 4, T("SEA"));
    put(sheet, row, 5, T("USD"));
    put(sheet, row, 7, line.container);
    put(sheet, row, 8, T("N"));
    put(sheet, row, 9, T("STD"));
    put(sheet, row, 11, line.commodity);
    put(sheet, row, 19, line.start);
    put(sheet, row, 20, line.expiry);
}

// A cell of a row given from column A on: red where marked.
struct RowCell {
    CellValue value;
    bool marked = false;
};

inline void putRow(ExpectedSheet& sheet, std::size_t row, const std::vector<RowCell>& cells) {
    for (std::size_t col = 1; col <= cells.size(); ++col)
        put(sheet, row, col, cells[col - 1].value, marker(cells[col - 1].marked));
}

// What a converter writes for one line it emits: the Filled row, and the
// CubicValues row in that carrier's own columns.
struct EmittedLine {
    FilledLine filled;
    std::vector<RowCell> cubicValues;
};

// The Filled sheet of the lines, one row each below the headings.
inline ExpectedSheet expectedFilledOf(const std::vector<EmittedLine>& lines) {
    ExpectedSheet sheet = expectedHeadings();
    for (std::size_t n = 1; n <= lines.size(); ++n)
        putFilledLine(sheet, n + 1, lines[n - 1].filled);
    return sheet;
}

// The CubicValues sheet of the lines, one row each from row 1 on.
inline ExpectedSheet expectedCubicValuesOf(const std::vector<EmittedLine>& lines) {
    ExpectedSheet sheet;
    for (std::size_t n = 1; n <= lines.size(); ++n) putRow(sheet, n, lines[n - 1].cubicValues);
    return sheet;
}

inline std::size_t lastRowOf(const ExpectedSheet& sheet) {
    std::size_t last = 0;
    for (const auto& [at, cell] : sheet) last = std::max(last, at.first);
    return last;
}

// Every cell from A1 to the last row and column 30 is as expected, value and fill.
inline void expectBook(const workbook::NewWorkbook& book, const ExpectedSheet& expected,
                       const std::string& what) {
    EXPECT_EQ(book.lastRow(), lastRowOf(expected)) << what;
    for (std::size_t row = 1; row <= std::max(book.lastRow(), lastRowOf(expected)); ++row)
        for (std::size_t col = 1; col <= 30; ++col) {
            const auto it = expected.find({row, col});
            const std::string cell = what + " " + workbook::cellName(row - 1, col - 1);
            EXPECT_EQ(book.value(row, col),
                      it == expected.end() ? std::nullopt : std::optional(it->second.value))
                << cell;
            EXPECT_EQ(book.fill(row, col), it == expected.end() ? std::nullopt : it->second.fill)
                << cell;
        }
}

}  // namespace ratedesk::test
