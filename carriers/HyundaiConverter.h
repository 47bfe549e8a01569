#pragma once

#include <cstddef>
#include <optional>

#include "carriers/HyundaiLocations.h"
#include "template/WorkProgress.h"
#include "workbook/DateSerial.h"
#include "workbook/Sheet.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk {

// The converter writes every column; the rate difference finder's variant
// keeps the sheet's origin, leaves T/Time empty without reading columns L to
// N, and writes only CubicValues columns A to C.
enum class HyundaiVariant { Converter, Comparison };

struct HyundaiConversion {
    workbook::NewWorkbook filled;       // headings in row 1; source row k in rows 3k+2..3k+4
    workbook::NewWorkbook cubicValues;  // source row k in rows 3k+1..3k+3
    std::size_t startRow = 0;           // 0-based: two rows below the last "POL"
    std::size_t endBound = 0;           // 0-based: one above the end marker; not converted
    std::size_t convertedRows = 0;      // source rows that passed the row filter
    long long lineCount = 0;  // 3 × (end bound − start row − 1), from the bounds alone
};

// The marks a Hyundai sheet is found by, in one pass: the last "POL" gives
// the start row, two rows below it, and the last "S/C NO." met the contract
// number to its right; cells right of a row's first "POL" are not visited.
// Throws ConversionError for a "S/C NO." in the last column.
struct HyundaiAnchors {
    std::optional<std::size_t> startRow;
    std::optional<workbook::CellValue> contractNumber;
};
HyundaiAnchors findHyundaiAnchors(const workbook::Sheet& sheet);

// One above the end marker, the first row from row 17 on with column B
// filled and column C empty. Throws ConversionError when there is none.
std::size_t findHyundaiEndBound(const workbook::Sheet& sheet);

// Converts a Hyundai rate sheet in memory. Throws ConversionError naming the
// sheet, the cell and what was expected, or workbook::CellOutOfRange for a
// read outside the sheet. Tells progress the rows converted, and stops with
// WorkStopped when it is asked to.
HyundaiConversion convertHyundai(const workbook::Sheet& sheet, workbook::DateSystem dates,
                                 HyundaiVariant variant = HyundaiVariant::Converter,
                                 WorkProgress& progress = WorkProgress::none());

}  // namespace ratedesk
