#pragma once

#include <string>

#include "changes/RateChanges.h"

namespace ratedesk::changes {

// A start or expiry cell as people read it: a day number as YYYY-MM-DD (the
// workbook's date system), text unchanged.
std::string dateText(const workbook::CellValue& date, workbook::DateSystem dates);

// "2021-03-01 to 2021-03-31"; "from 2021-03-01" without an expiry.
std::string validityText(const ConversionLine& line, workbook::DateSystem dates);

// The lane's cells beyond origin, destination, container and the constant
// ones, as "Via KRPUS, Contract Number HM21-AU-0042".
std::string laneDetails(const ConversionLine& line);

// "CNSHA to AUEC, 20Gp (Via BUSAN)".
std::string laneText(const ConversionLine& line);

// One line for the command line: "rate up: CNSHA to AUEC, 20Gp: 1000 -> 1100
// (+100, +10%), Filled row 5 -> 5".
std::string changeLine(const LaneChange& change, const ConversionChanges& all);

// "2 rates up, 1 rate down, 3 validity changes, 3 new lanes, 3 dropped lanes",
// or "no change".
std::string countsText(const ConversionChanges& all);

}  // namespace ratedesk::changes
