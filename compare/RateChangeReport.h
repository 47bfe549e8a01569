#pragma once

#include <span>
#include <string>
#include <string_view>

#include "compare/RateComparison.h"

namespace ratedesk {

// One self-contained HTML page (no network, nothing fetched): the two file
// names, a table of every change (origin, destination, container, old and
// new rate, change and percent) largest change first and sortable by any
// column, and an inline SVG bar chart of the changes per origin. Every text
// from a sheet or a file name is escaped. The page sorts itself by a column
// named in its address: page.html#sort=origin, #sort=-change for descending.
std::string rateChangeReport(std::string_view oldFileName, std::string_view newFileName,
                             std::span<const RateDifferenceEntry> differences);

}  // namespace ratedesk
