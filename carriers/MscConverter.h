#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "template/PortCodes.h"
#include "template/UnresolvedTexts.h"
#include "workbook/CellValue.h"
#include "workbook/Sheet.h"
#include "workbook/Workbook.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk {

// Where the rate lines of one MSC rate sheet stand; 0-based indexes.
struct MscSheetLayout {
    std::size_t sheetIndex;
    std::size_t portsOfLoading;  // also the column whose first empty cell ends the block
    std::size_t portsOfDischarge;
    std::size_t sizes;
    std::size_t commodity;
    std::size_t rate;
    std::size_t startDate;
    std::size_t expiryDate;
};

// The fourth sheet: G, K, N, A, P, Y, Z.
inline constexpr MscSheetLayout kMscFourthSheet{3, 6, 10, 13, 0, 15, 24, 25};
// The sixth sheet: F, H, K, A, L, T, U.
inline constexpr MscSheetLayout kMscSixthSheet{5, 5, 7, 10, 0, 11, 19, 20};

// The row of the first cell equal to the label. Throws ConversionError.
std::size_t getStartingRow(const workbook::Sheet& readedSheet, std::string_view startHeading);

// The first row below the heading row whose cell in the column is empty
// text; it is not converted. Throws ConversionError when the column has no
// empty cell down to the sheet's last row.
std::size_t getEndRow(const workbook::Sheet& readedSheet, std::size_t startingRow,
                      std::size_t selected_colunm);

// The sheet's default start and expiry: two columns right of the lowest
// label, and the cell below that one. Throws ConversionError.
std::pair<workbook::CellValue, workbook::CellValue> getStartAndEndRows(
    const workbook::Sheet& readSheet, std::string_view columnName);

struct MscConversion {
    workbook::NewWorkbook filled;       // headings in row 1; emitted row n in row n + 1
    workbook::NewWorkbook cubicValues;  // emitted row n in row n
    std::size_t rowsEmitted = 0;        // both sheets together
    UnresolvedTexts unresolved;         // names given " (NO CODE)", per marked cell
};

// The first step of an MSC conversion, taken before the port-code table is
// read: the workbook has a sixth sheet and the fourth sheet's block of rate
// lines has its heading and its end. Throws ConversionError or
// workbook::WorkbookError.
void findMscFourthBlock(const workbook::Workbook& book);

// Converts the fourth and the sixth sheet of an MSC workbook in memory with
// the first-comma port-code table. Throws ConversionError or
// workbook::WorkbookError (a missing sheet, a read outside a sheet).
MscConversion convertMsc(const workbook::Workbook& book, const PortCodeTable& portCodes);

}  // namespace ratedesk
