#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "carriers/CarrierRecognition.h"
#include "workbook/CellValue.h"
#include "workbook/DateSerial.h"
#include "workbook/Workbook.h"

namespace ratedesk::changes {

// Why a file is no conversion of ours, or why two conversions do not compare.
class NotComparable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The template columns (0-based, A is 0) whose values together identify a
// rate: where it goes from and to and by which way, for whom and under which
// contract, in which container, class and service. What a rate is worth and
// how it runs (transit time, frequency, units, "Is Pub.") and its validity
// are not part of it: those are what changes between two sheets.
inline constexpr std::array<std::size_t, 18> kLaneColumns{
    0,   // Origin
    1,   // Dest.
    2,   // Via
    3,   // Mode
    4,   // Curr.
    5,   // Carrier Organisation
    6,   // Cont/ULD
    7,   // Cont.Class
    8,   // Srv.Lvl.
    9,   // Car.Lvl.
    10,  // Comm.Code
    11,  // Ctrl.Cus.
    12,  // Consignor
    13,  // Consignee
    20,  // Contract Number
    21,  // Dest.P/C
    22,  // Cross-Trade
    24,  // Origin P/C
};
inline constexpr std::size_t kStartColumn = 18, kExpiryColumn = 19;

// One rate line: Filled row n (1-based, as the sheet shows it) with its 25
// cells, and column A of CubicValues row n - 1.
struct ConversionLine {
    std::size_t filledRow = 0;
    std::array<workbook::CellValue, 25> cells;
    workbook::CellValue rate;

    const workbook::CellValue& cell(std::size_t column) const { return cells[column]; }
};

struct Conversion {
    // Told from what the converters write; none for a conversion without lines.
    std::optional<Carrier> carrier;
    workbook::DateSystem dates = workbook::DateSystem::Excel1900;
    std::vector<ConversionLine> lines;
};

// Reads a conversion from its Filled and CubicValues workbooks (first
// sheets). `name` says which file in a refusal. Throws NotComparable when the
// Filled sheet does not start with the template's headings, when the
// CubicValues sheet holds rates for other lines than the Filled sheet's, or
// when the lines are in no converter's layout.
Conversion readConversion(const workbook::Workbook& filled, const workbook::Workbook& cubicValues,
                          std::string_view name);

// "Hyundai", or "unknown" for none.
std::string carrierText(const std::optional<Carrier>& carrier);

}  // namespace ratedesk::changes
