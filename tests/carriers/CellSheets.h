/*
 * Turns a list of cell names and values into a Sheet, so that a test can state its input in place.
 */
#pragma once

// Small sheets built in memory from A1 references, exact and independent of
// the readers.

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "workbook/CellRef.h"
#include "workbook/Sheet.h"

namespace ratedesk::test {

using SheetCells = std::vector<std::pair<std::string, workbook::CellValue>>;

inline workbook::Sheet sheetOf(const SheetCells& cells, std::string name = "Rates") {
    workbook::SheetBuilder builder(std::move(name), std::make_shared<workbook::StringPool>());
    for (const auto& [ref, value] : cells) {
        const auto at = workbook::parseCellName(ref);
        if (!at) throw std::invalid_argument("bad cell name " + ref);
        // Empty text is still handed to the builder as text. A value that is neither text nor a
        // number makes std::get throw std::bad_variant_access.
        if (const auto* text = std::get_if<std::string>(&value))
            builder.setText(at->row, at->col, *text);
        else
            builder.setNumber(at->row, at->col, std::get<double>(value));
    }
    return std::move(builder).build();
}

}  // namespace ratedesk::test
