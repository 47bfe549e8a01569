#pragma once

#include <cstddef>
#include <optional>

#include "workbook/Sheet.h"

namespace ratedesk {

// Hyundai and OOCL sheets end their rate lines at a marker row: the first
// row from row 17 down (whatever the start row) with column B filled and
// columns C to lastEmptyColumn empty. None when no row is so.
std::optional<std::size_t> findEndMarkerRow(const workbook::Sheet& sheet,
                                            std::size_t lastEmptyColumn);

}  // namespace ratedesk
