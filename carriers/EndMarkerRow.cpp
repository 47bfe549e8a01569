/*
 * Finds the marker row that closes a sheet's rate lines by scanning downwards from a fixed row.
 */
#include "carriers/EndMarkerRow.h"

namespace ratedesk {

namespace {
// Rows count from 0, so index 16 is the sheet's row 17.
constexpr std::size_t kFirstEndMarkerRow = 16;
constexpr std::size_t B = 1, C = 2;
}  // namespace

std::optional<std::size_t> findEndMarkerRow(const workbook::Sheet& sheet,
                                            std::size_t lastEmptyColumn) {
    for (std::size_t row = kFirstEndMarkerRow; row < sheet.rows(); ++row) {
        if (workbook::isEmpty(sheet.view(row, B))) continue;
        bool empty = true;
        for (std::size_t col = C; empty && col <= lastEmptyColumn; ++col)
            empty = workbook::isEmpty(sheet.view(row, col));
        if (empty) return row;
    }
    return std::nullopt;
}

}  // namespace ratedesk
