#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "template/PortCodes.h"
#include "template/UnresolvedTexts.h"
#include "workbook/CellRef.h"
#include "workbook/Sheet.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk {

// The fill of the CubicValues legend in K1:K5.
inline constexpr workbook::SolidFill kHsudLegendFill{0x0000FFFF, 0x00008000};

// The texts of that legend, K1 to K5.
inline constexpr std::array<std::string_view, 5> kHsudLegend{
    "Column A - Frieght Rates", "Column E - BAF Rates", "Column F - ECA Rates",
    "Column G - ISPS Rates",    "Column H - PAN Rates",
};

struct HsudConversion {
    workbook::NewWorkbook filled;       // headings in row 1; pair k in row k + 2
    workbook::NewWorkbook cubicValues;  // pair k in row k + 1; the legend in K1:K5
    long long lineCount = 0;            // pairs written
    long long polMismatches = 0;        // pairs whose port of loading stayed unresolved
    long long podMismatches = 0;        // pairs whose port of discharge stayed unresolved
    // The location texts behind those marks as the sheet holds them, counted
    // once per marked pair.
    std::vector<UnresolvedText> unresolved;
};

// The row of the last "POL" heading. Throws ConversionError.
std::size_t findHsudHeadingRow(const workbook::Sheet& sheet);
// The lowest row's first "Agr. Eff. Date": the start date stands to its
// right, the expiry below that. Every row holding the label must have both
// cells inside the sheet. Throws ConversionError.
workbook::CellPosition findHsudAgreementDate(const workbook::Sheet& sheet);

// Converts an HSUD rate sheet in memory: one pair of rows for every port of
// loading and port of discharge of each line below the last "POL" heading.
// Throws ConversionError naming the sheet, the cell and what was expected,
// or workbook::CellOutOfRange for a read outside the sheet.
HsudConversion convertHsud(const workbook::Sheet& sheet, const PortCodeTable& ports);

}  // namespace ratedesk
