#pragma once

#include <string>
#include <string_view>

#include "changes/RateChanges.h"

namespace ratedesk::changes {

// One self-contained page in the rate-change page's style (nothing fetched,
// every text escaped): the two file names, the carrier, the counts of each
// kind of change, and one table of every change (kind, lane, old and new
// rate, change and percent, old and new validity), the largest rate changes
// first, then validity changes, new and dropped lanes; sortable by any
// column, by a click or by address (page.html#sort=-change).
std::string changesReport(std::string_view oldFileName, std::string_view newFileName,
                          const ConversionChanges& changes);

}  // namespace ratedesk::changes
