#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/CellFills.h"
#include "workbook/CellRef.h"
#include "workbook/DateSerial.h"
#include "workbook/Sheet.h"

namespace ratedesk::check {

// Error: the import would refuse the row or read it wrongly. Warning: likely
// a mistake, or a form the import may not read as meant.
enum class Severity { Error, Warning };

// What a problem is about; the window leaves out what its mismatch warning
// already named.
enum class Rule {
    Layout,     // headings, gaps, cells beyond column Y, row counts
    Place,      // Origin or Dest. empty or not in location-code form
    Marked,     // Origin or Dest. still carrying the marker fill
    Constant,   // Mode, Curr., Cont.Class, Srv.Lvl.
    Container,  // Cont/ULD
    Date,       // Start Date, Expiry Date: form, real date, order
    Validity,   // expired, or valid for more than a year
    DayNumber,  // a date written as a day number
    Duplicate,  // the same lane twice
    Rate,       // the CubicValues rate
};

inline constexpr std::string_view kFilledSheet = "Filled";
inline constexpr std::string_view kCubicValuesSheet = "CubicValues";

struct Problem {
    std::string sheet;  // kFilledSheet or kCubicValuesSheet
    std::optional<workbook::CellPosition> cell;
    Severity severity = Severity::Error;
    Rule rule = Rule::Layout;
    std::string message;  // "Origin 'Wenzhou' is not a location code"
    std::string value;    // the cell's text as read ("" for a number or no cell)
    bool operator==(const Problem&) const = default;
};

// One workbook as the checker sees it: its first sheet, its date system and
// its solid-filled cells.
struct CheckedSheet {
    const workbook::Sheet& sheet;
    workbook::DateSystem dateSystem = workbook::DateSystem::Excel1900;
    std::span<const workbook::CellFill> fills = {};
};

struct CheckOptions {
    workbook::CalendarDate today;
    // The rate difference finder marks the origins of changed rates with the
    // same red; in its updated workbooks the mark means no unresolved place.
    bool markedOriginsAreChanges = false;
    // False: errors only, for a count of the rows the import would refuse.
    bool warnings = true;
};

// Every problem of a Filled sheet and, when given, its CubicValues sheet,
// Filled first, each sheet's by row and column.
std::vector<Problem> checkFilled(const CheckedSheet& filled, const CheckedSheet* cubicValues,
                                 const CheckOptions& options);

// "Filled!S5: error: Start Date '2021-13-01' is not a real date"
std::string problemLine(const Problem& problem);
std::string_view severityName(Severity severity);
// "S5", or "" for a problem of the whole sheet.
std::string cellNameOf(const Problem& problem);

std::size_t errorCount(std::span<const Problem> problems);

// Today on this computer's calendar (local time, not UTC): the one day both
// `ratedesk check` and the box after a conversion check against, so that a
// check run at 00:30 agrees with the box.
workbook::CalendarDate localToday();

// "2021-01-31" -> the date; nothing for anything else.
std::optional<workbook::CalendarDate> parseIsoDate(std::string_view text);

}  // namespace ratedesk::check
