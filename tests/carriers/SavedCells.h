#pragma once

// What a second reader, openpyxl, sees in a saved output workbook, held to
// what the conversion must write (ExpectedSheet) cell by cell, fills included.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "template/OutputNames.h"
#include "tests/carriers/ExpectedBook.h"
#include "tests/support/OpenpyxlView.h"
#include "workbook/CellRef.h"
#include "workbook/CellValue.h"

namespace ratedesk::test {

struct SeenCell {
    nlohmann::json value;  // null for a cell with only a fill
    std::string fill;      // "" none, else "pattern FG BG": "solid FFFF0000 FFFF0000"
    bool operator==(const SeenCell&) const = default;
};

// "A1" -> cell, for every cell that holds a value or a fill.
using SeenCells = std::map<std::string, SeenCell>;

inline std::string argbText(std::uint32_t argb) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(argb));
    return text;
}

// The first sheet of file as openpyxl reads it.
inline SeenCells openpyxlCells(const std::filesystem::path& file) {
    SeenCells cells;
    const nlohmann::json view = openpyxlView(file);
    for (auto it = view.begin(); it != view.end(); ++it) {
        const nlohmann::json& cell = it.value();  // [value, fg, bg, pattern]
        std::string fill;
        if (!cell.at(3).is_null())
            fill = cell.at(3).get<std::string>() + " " + cell.at(1).get<std::string>() + " " +
                   cell.at(2).get<std::string>();
        cells[it.key()] = {cell.at(0), fill};
    }
    return cells;
}

// The cells of an expected sheet as a second reader shows them.
inline SeenCells seenCellsOf(const ExpectedSheet& sheet) {
    SeenCells cells;
    for (const auto& [at, cell] : sheet) {
        std::string fill;
        if (cell.fill)
            fill =
                "solid " + argbText(cell.fill->foreground) + " " + argbText(cell.fill->background);
        nlohmann::json value;
        if (const auto* text = std::get_if<std::string>(&cell.value)) {
            if (!text->empty()) value = *text;
        } else {
            value = std::get<double>(cell.value);
        }
        cells[workbook::cellName(at.first - 1, at.second - 1)] = {value, fill};
    }
    return cells;
}

// Cell by cell: every expected cell with its value and fill, and no other.
// openpyxl gives whole numbers as integers; they are compared as numbers.
inline void expectSameCells(const SeenCells& seen, const ExpectedSheet& expectedSheet,
                            std::string_view label) {
    const SeenCells expected = seenCellsOf(expectedSheet);
    std::set<std::string> refs;
    for (const auto& [ref, cell] : seen) refs.insert(ref);
    for (const auto& [ref, cell] : expected) refs.insert(ref);
    for (const std::string& ref : refs) {
        const auto s = seen.find(ref), e = expected.find(ref);
        if (e == expected.end()) {
            ADD_FAILURE() << label << " " << ref << ": unexpected " << s->second.value << " fill '"
                          << s->second.fill << "'";
        } else if (s == seen.end()) {
            ADD_FAILURE() << label << " " << ref << ": missing " << e->second.value;
        } else {
            if (e->second.value.is_number() && s->second.value.is_number())
                EXPECT_EQ(s->second.value.get<double>(), e->second.value.get<double>())
                    << label << " " << ref;
            else
                EXPECT_EQ(s->second.value, e->second.value) << label << " " << ref;
            EXPECT_EQ(s->second.fill, e->second.fill) << label << " " << ref;
        }
    }
}

// Both saved outputs as openpyxl reads them back, cell by cell, fills included.
inline void expectReadBack(const OutputNames& names, const ExpectedSheet& filled,
                           const ExpectedSheet& cubicValues,
                           std::string_view cubicLabel = "CubicValues") {
    RATEDESK_NEEDS_LINUX_TOOLS();
    expectSameCells(openpyxlCells(names.filled), filled, "Filled");
    expectSameCells(openpyxlCells(names.cubicValues), cubicValues, cubicLabel);
}

}  // namespace ratedesk::test
