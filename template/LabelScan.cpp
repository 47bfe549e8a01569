/*
 * Finds the cell whose whole text equals a label, searching a sheet row by row from the top or
 * from the bottom. Both directions use the same search within a row and stop at the first row with
 * a hit. The require functions build on them and turn a missing label into a ConversionError that
 * also says what follows from its absence.
 */
#include "template/LabelScan.h"

#include <string>
#include <variant>

namespace ratedesk {

namespace {

std::optional<std::size_t> firstHitInRow(const workbook::Sheet& sheet, std::size_t row,
                                         std::string_view label) {
    if (label.empty()) {
        // Empty cells hold it too; the first one lies within the stored cells + 1.
        for (std::size_t col = 0; col < sheet.cols(); ++col)
            if (holdsLabel(sheet, row, col, label)) return col;
        return std::nullopt;
    }
    std::optional<std::size_t> hit;
    visitRowTexts(sheet, row, [&](std::size_t col, std::string_view text) {
        if (text != label) return false;
        hit = col;
        return true;
    });
    return hit;
}

}  // namespace

// The match is exact, including case and spaces. A number never matches, so a cell holding the
// number 5 is no hit for the label "5".
bool holdsLabel(const workbook::Sheet& sheet, std::size_t row, std::size_t col,
                std::string_view label) {
    const workbook::CellView value = sheet.view(row, col);
    const auto* text = std::get_if<std::string_view>(&value);
    return text != nullptr && *text == label;
}

std::optional<workbook::CellPosition> firstOccurrence(const workbook::Sheet& sheet,
                                                      std::string_view label) {
    for (std::size_t row = 0; row < sheet.rows(); ++row)
        if (const auto col = firstHitInRow(sheet, row, label))
            return workbook::CellPosition{row, *col};
    return std::nullopt;
}

// Only the order of rows is reversed. With hits in rows 2 and 7, the result is row 7 with the
// column firstHitInRow gives for it. A sheet without rows skips the loop, as the test comes before
// the unsigned counter is used.
std::optional<workbook::CellPosition> lastOccurrence(const workbook::Sheet& sheet,
                                                     std::string_view label) {
    // From the bottom up: the first row with a hit is the one a full top-down
    // pass would have ended on.
    for (std::size_t row = sheet.rows(); row-- > 0;)
        if (const auto col = firstHitInRow(sheet, row, label))
            return workbook::CellPosition{row, *col};
    return std::nullopt;
}

// Returns the error for the caller to throw. It names the sheet but no cell, since the label is
// missing from all of it.
ConversionError missingLabel(const workbook::Sheet& sheet, std::string_view label,
                             std::string_view consequence) {
    return ConversionError(sheet.name(), "no cell holds \"" + std::string(label) + "\", so " +
                                             std::string(consequence));
}

workbook::CellPosition requireFirstOccurrence(const workbook::Sheet& sheet, std::string_view label,
                                              std::string_view consequence) {
    if (const auto hit = firstOccurrence(sheet, label)) return *hit;
    throw missingLabel(sheet, label, consequence);
}

workbook::CellPosition requireLastOccurrence(const workbook::Sheet& sheet, std::string_view label,
                                             std::string_view consequence) {
    if (const auto hit = lastOccurrence(sheet, label)) return *hit;
    throw missingLabel(sheet, label, consequence);
}

}  // namespace ratedesk
