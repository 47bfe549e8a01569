#pragma once

#include <cstddef>
#include <vector>

#include "template/PortCodes.h"
#include "template/UnresolvedTexts.h"
#include "template/WorkProgress.h"
#include "workbook/Sheet.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk {

struct HapagConversion {
    workbook::NewWorkbook filled;       // headings in row 1; emitted row n in row n + 1
    workbook::NewWorkbook cubicValues;  // emitted row n in row n
    std::size_t headingRow = 0;         // 0-based: the last row holding "Area From"
    std::size_t rowsEmitted = 0;
    long long lineCount = 0;  // every source row below the heading row
    // Rows whose port of loading is a name the port-code table lacks; those
    // Origin cells carry the marker fill.
    long long polMismatches = 0;
    UnresolvedTexts unresolved;
};

// The row of the last "Area From" heading. Throws ConversionError.
std::size_t findHapagHeadingRow(const workbook::Sheet& sheet);

// Converts a HAPAG rate sheet in memory against the first-comma port-code
// table. Throws ConversionError naming the sheet, the cell and what was
// expected, or workbook::CellOutOfRange for a read outside the sheet.
HapagConversion convertHapag(const workbook::Sheet& sheet, const PortCodeTable& portCodes,
                             WorkProgress& progress = WorkProgress::none());

}  // namespace ratedesk
