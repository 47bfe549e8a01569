#pragma once

#include <cstddef>
#include <vector>

#include "carriers/HyundaiConverter.h"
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

// Compares every old rate row with every new rate row, old rows and then new
// rows in ascending order. A pair whose origin, destination and container are
// equal cell values and whose rates differ is a change: it is recorded, the
// new rate is written into the old rate cell (so later new rows of the same
// key compare with it) and that cell and the origin of its Filled row get the
// marker fill. Returns the changes in the order found.
std::vector<RateDifferenceEntry> compareRates(HyundaiConversion& oldRates,
                                              const HyundaiConversion& newRates);

}  // namespace ratedesk
