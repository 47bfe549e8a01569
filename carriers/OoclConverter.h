#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "template/PortCodes.h"
#include "template/UnresolvedTexts.h"
#include "template/WorkProgress.h"
#include "workbook/Workbook.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk {

// The sheet whose merged ranges carry the origins down grouped lines.
inline constexpr std::string_view kOoclMergedSheet = "SB Rates";

// Origins are looked up in the port-code table, destinations among the
// labels OOCL sheets print; the warning's details say both.
inline constexpr std::string_view kOoclUnresolvedHeading =
    "Origins not found in port_codes.xlsx and destinations not among the known labels:";

struct OoclConversion {
    workbook::NewWorkbook filled;       // headings in row 1; pair i in rows 3i + 2 to 3i + 4
    workbook::NewWorkbook cubicValues;  // pair i in rows 3i + 1 to 3i + 3
    // Pairs written less 3: the job log has always been fed this figure.
    long long lineCount = -3;
    long long polMismatches = 0;  // rows whose origin stayed unresolved
    long long podMismatches = 0;  // rows whose destination stayed unresolved
    // The origin and destination texts behind those marks, counted once per
    // marked row so that they add up to the two counts.
    std::vector<UnresolvedText> unresolved;
};

// The row of the first "Origin" heading. Throws ConversionError.
std::size_t findOoclHeadingRow(const workbook::Sheet& sheet);
// The first row from row 17 down with column B filled and columns C and D
// empty; rate lines stop above it. Throws ConversionError.
std::size_t findOoclEndRow(const workbook::Sheet& sheet);
// The merged ranges of "SB Rates". Throws ConversionError for a legacy .xls
// workbook or one without that sheet.
const std::vector<std::string>& ooclMergedRanges(const workbook::Workbook& book);

// Converts an OOCL rate sheet, the first sheet of book, in memory: three rows
// ("20Gp", "40Gp", "40Hc") for every origin and destination of each rate line
// between the first "Origin" heading and the end row. The merged ranges of
// the "SB Rates" sheet carry origins down grouped lines, so book must be
// OOXML. Throws ConversionError naming the sheet, the cell and what was
// expected, or workbook::CellOutOfRange for a read outside the sheet.
OoclConversion convertOocl(const workbook::Workbook& book, const PortCodeTable& ports,
                           WorkProgress& progress = WorkProgress::none());

}  // namespace ratedesk
