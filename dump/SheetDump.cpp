/*
 * Turns a workbook into JSON: a header for the book and one object per sheet, with the cells as a
 * full grid or, for a large sheet, as a sparse list. Both forms pass their values through the same
 * conversion, so a value is written alike in either.
 */
#include "dump/SheetDump.h"

#include <cmath>

namespace ratedesk::workbook {

namespace {

nlohmann::json valueJson(const CellView& v) {
    if (const auto* text = std::get_if<std::string_view>(&v)) return std::string(*text);
    if (const double n = std::get<double>(v); std::isfinite(n)) return n;
    // JSON has no literal for NaN or the infinities, so all three become this text.
    return "NaN";
}

nlohmann::json storedCells(const Sheet& sheet) {
    nlohmann::json cells = nlohmann::json::array();
    for (std::size_t r = 0; r < sheet.rows(); ++r)
        sheet.visitStoredCells(r, [&](std::size_t c, const CellView& v) {
            cells.push_back({r, c, valueJson(v)});
            return false;
        });
    return cells;
}

}  // namespace

nlohmann::json dumpHeader(const Workbook& book) {
    return {{"sheets", book.sheetNames()}, {"date_system", static_cast<int>(book.dateSystem())}};
}

nlohmann::json dumpSheet(const Workbook& book, std::size_t index, bool withCells) {
    const Sheet& sheet = book.sheet(index);
    nlohmann::json out = {{"name", sheet.name()}, {"rows", sheet.rows()}, {"cols", sheet.cols()}};
    // The limit is 4,194,304 cells and still gives a grid: 2,048 rows of 2,048 columns are written
    // in full, one more row switches to the list.
    if (withCells && sheet.rows() * sheet.cols() > kDumpGridLimit) {
        out["stored_cells"] = storedCells(sheet);
    } else if (withCells) {
        nlohmann::json rows = nlohmann::json::array();
        for (std::size_t r = 0; r < sheet.rows(); ++r) {
            nlohmann::json row = nlohmann::json::array();
            for (std::size_t c = 0; c < sheet.cols(); ++c)
                row.push_back(valueJson(sheet.view(r, c)));
            rows.push_back(std::move(row));
        }
        out["cells"] = std::move(rows);
    }
    out["merged"] = book.mergedRanges(index);
    return out;
}

}  // namespace ratedesk::workbook
