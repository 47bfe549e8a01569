#pragma once

// What a second reader, openpyxl, sees in a saved output workbook: every
// cell with a value or a fill, and whether the fill is the red marker.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/support/LinuxTools.h"
#include "workbook/CellRef.h"
#include "workbook/CellValue.h"

namespace ratedesk::test {

struct SeenCell {
    nlohmann::json value;  // null for a cell with only a fill
    std::string fill;      // "" none, "marker" the red marker, else "pattern fg bg"
    bool operator==(const SeenCell&) const = default;
};

// "A1" -> cell, for every cell that holds a value or a fill.
using SeenCells = std::map<std::string, SeenCell>;

inline nlohmann::json jsonOf(const workbook::CellValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::get<double>(value);
}

inline std::string refOf(std::size_t row, std::size_t col) {
    return workbook::columnName(col - 1) + std::to_string(row);
}

// Reads the first sheet of file with /usr/bin/python3 and openpyxl, which
// goes by content when handed a stream (the ".xls" outputs are OOXML).
inline SeenCells openpyxlCells(const std::filesystem::path& file) {
    static constexpr std::string_view kScript = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).worksheets[0]
out = {}
for row in ws.iter_rows():
    for c in row:
        f = c.fill
        if c.value is None and f.patternType is None:
            continue
        fill = ''
        if f.patternType is not None:
            fill = '%s %s %s' % (f.patternType, f.fgColor.rgb, f.bgColor.rgb)
            if fill == 'solid FFFF0000 FFFF0000':
                fill = 'marker'
        out[c.coordinate] = [c.value, fill]
print(json.dumps(out))
)";
    const auto quote = [](std::string_view word) {
        std::string quoted = "'";
        for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    };
    const std::string command =
        "/usr/bin/python3 -c " + quote(kScript) + " " + quote(file.string());
    FILE* pipe = test::openCommand(command);
    if (pipe == nullptr) throw std::runtime_error("cannot start /usr/bin/python3");
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    if (test::closeCommand(pipe) != 0)
        throw std::runtime_error("openpyxl could not read " + file.string());
    SeenCells cells;
    const nlohmann::json parsed = nlohmann::json::parse(output);
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        cells[it.key()] = {it.value().at(0), it.value().at(1).get<std::string>()};
    return cells;
}

// Cell by cell: every expected cell with its value and fill, and no other.
inline void expectSameCells(const SeenCells& seen, const SeenCells& expected,
                            std::string_view label) {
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
            EXPECT_EQ(s->second.value, e->second.value) << label << " " << ref;
            EXPECT_EQ(s->second.fill, e->second.fill) << label << " " << ref;
        }
    }
}

}  // namespace ratedesk::test
