#pragma once

#include <cstddef>
#include <string_view>

#include "workbook/CellFills.h"
#include "workbook/Workbook.h"

namespace ratedesk::workbook::xlsx {

struct XlsxReadOptions {
    // Worksheets through the dedicated scanner, which hands a part it cannot
    // vouch for to expat; false: expat only (for tests that compare the two).
    bool sheetScanner = true;
    struct Counts {
        std::size_t scanned = 0;  // worksheets the scanner read
        std::size_t gaveUp = 0;   // worksheets it handed to expat
    };
    Counts* counts = nullptr;
};

// Reads an OOXML workbook (zip package) from its bytes. Throws WorkbookError.
Workbook readXlsx(std::string_view bytes, const XlsxReadOptions& options = {});

// The cells of one sheet (index as readXlsx counts them) whose style gives a
// solid pattern fill in ARGB colours. Throws WorkbookError.
std::vector<CellFill> readSolidFills(std::string_view bytes, std::size_t sheetIndex);

}  // namespace ratedesk::workbook::xlsx
