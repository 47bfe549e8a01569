#pragma once

#include <string_view>
#include <vector>

#include "template/PortCodes.h"
#include "workbook/CellValue.h"

namespace ratedesk {

// The ports of loading of one HAPAG rate line, one entry per place that gave
// a name, in the order of the location text.
struct PortsOfLoading {
    // The table's code, or the name itself where the table has no such name.
    std::vector<workbook::CellValue> out;
    // Set exactly where the name itself stands in `out`.
    std::vector<bool> errors;
};

// Splits a HAPAG location text into places at ";" and takes one name from
// each: the text before its first "(" or first ",", trimmed of blanks, or
// the whole place untrimmed when neither comes before its last character.
// Each name is looked up in the first-comma port-code table.
PortsOfLoading locationOut(const PortCodeTable& table, std::string_view locations);

}  // namespace ratedesk
