#pragma once

#include <string_view>
#include <vector>

#include "template/PortCodes.h"
#include "workbook/CellValue.h"

namespace ratedesk {

// The ports of one HSUD location text: their codes in order and, after the
// first name the table does not know, the whole text as passed in.
struct LocationResult {
    std::vector<workbook::CellValue> entries;
    bool failed = false;
};

// Cuts a location text into names and looks them up in the first-comma
// table. A "(" ends the last name and the text; a ":" discards the name so
// far ("CN: Shanghai"); a "," ends a name; a name still open at the end of
// the text is dropped. Names are trimmed; empty ones are looked up as they
// are. Lookup stops at the first miss.
LocationResult destinationMap(const PortCodeTable& table, std::string_view location);

}  // namespace ratedesk
