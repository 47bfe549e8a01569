#pragma once

#include <cstddef>
#include <vector>

#include "carriers/HyundaiConverter.h"
#include "template/WorkProgress.h"
#include "workbook/CellValue.h"

namespace ratedesk {

// One changed rate: the key of the old rate row's Filled row, the rate it
// held when the change was found and the rate written over it.
struct RateDifferenceEntry {
    workbook::CellValue origin;
    workbook::CellValue destination;
    workbook::CellValue cubicValue;  // the container type ("40Gp"), not a rate
    workbook::CellValue oldRate;
    workbook::CellValue newRate;
};

// CubicValues rows 1 to 3n, n the source rows the conversion wrote.
std::size_t rateRowCount(const HyundaiConversion& conversion);

// Old and new rate rows of one origin, destination and container make a pair
// each, and each pair may become a change; more pairs than this are refused
// before anything is changed. Real sheets have about one row per key (a
// 50,000-line sheet compared with the next month's pairs some 150,000 rates);
// two sheets whose rows share a few keys make millions, and at 50,000 lines
// ran out of memory.
inline constexpr std::size_t kMaxRatePairs = 1'000'000;

// Compares every old rate row with every new rate row, old rows and then new
// rows in ascending order. A pair whose origin, destination and container are
// equal cell values and whose rates differ is a change: it is recorded, the
// new rate is written into the old rate cell (so later new rows of the same
// key compare with it) and that cell and the origin of its Filled row get the
// marker fill. Returns the changes in the order found. Throws
// std::runtime_error, changing nothing, when the sheets make more than
// kMaxRatePairs pairs. Tells progress the pairs compared; a stop asked for
// ends it with WorkStopped, the old conversion then part changed.
std::vector<RateDifferenceEntry> compareRates(HyundaiConversion& oldRates,
                                              const HyundaiConversion& newRates,
                                              WorkProgress& progress = WorkProgress::none());

}  // namespace ratedesk
