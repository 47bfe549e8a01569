/*
 * Turns an open workbook into JSON: one object for the workbook as a whole, and one for each sheet
 * asked for. Cells are read by position, row by row, so each row array has the sheet's full column
 * count; the merged ranges are given even when the cells are left out.
 */
#include "workbook/Dump.h"

#include <cmath>

namespace ratedesk::workbook {

nlohmann::json dumpHeader(const Workbook& book) {
    return {{"sheets", book.sheetNames()}, {"date_system", static_cast<int>(book.dateSystem())}};
}

nlohmann::json dumpSheet(const Workbook& book, std::size_t index, bool withCells) {
    const Sheet& sheet = book.sheet(index);
    nlohmann::json out = {{"name", sheet.name()}, {"rows", sheet.rows()}, {"cols", sheet.cols()}};
    if (withCells) {
        nlohmann::json rows = nlohmann::json::array();
        for (std::size_t r = 0; r < sheet.rows(); ++r) {
            nlohmann::json row = nlohmann::json::array();
            for (std::size_t c = 0; c < sheet.cols(); ++c) {
                const CellView v = sheet.view(r, c);
                // The view does not own its text, so the JSON gets a copy.
                if (const auto* text = std::get_if<std::string_view>(&v))
                    row.push_back(std::string(*text));
                else if (const double n = std::get<double>(v); std::isfinite(n))
                    row.push_back(n);
                else
                    row.push_back("NaN");
            }
            rows.push_back(std::move(row));
        }
        out["cells"] = std::move(rows);
    }
    out["merged"] = book.mergedRanges(index);
    return out;
}

}  // namespace ratedesk::workbook
