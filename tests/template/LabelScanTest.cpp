/*
 * Pins how a label is located in a sheet: by its exact text, in the topmost or the bottom-most row
 * that holds it, and at the leftmost hit within that row. The sheets are built in memory from cell
 * names such as "B3", and the expected positions are written the same way.
 */
#include <gtest/gtest.h>

#include <memory>

#include "template/LabelScan.h"
#include "workbook/Sheet.h"

namespace ratedesk {
namespace {

using workbook::CellPosition;

// The cell names must be valid, since the parsed position is used without a check. Numbers are set
// after the texts, so a sheet can mix both kinds.
workbook::Sheet sheetWith(std::initializer_list<std::pair<const char*, const char*>> texts,
                          std::initializer_list<std::pair<const char*, double>> numbers = {}) {
    workbook::SheetBuilder builder("Scan", std::make_shared<workbook::StringPool>());
    for (const auto& [ref, text] : texts) {
        const auto at = workbook::parseCellName(ref);
        builder.setText(at->row, at->col, text);
    }
    for (const auto& [ref, number] : numbers) {
        const auto at = workbook::parseCellName(ref);
        builder.setNumber(at->row, at->col, number);
    }
    return std::move(builder).build();
}

// Keeps the optional, so the result compares directly with what the scans return.
std::optional<CellPosition> at(const char* ref) { return workbook::parseCellName(ref); }

TEST(LabelScan, FirstTakesTheTopmostRowLastTheBottomMost) {
    const auto sheet = sheetWith({{"B3", "POL"}, {"E3", "POL"}, {"C7", "POL"}});
    EXPECT_EQ(firstOccurrence(sheet, "POL"), at("B3"));
    EXPECT_EQ(lastOccurrence(sheet, "POL"), at("C7"));
}

// F7 comes after C7 in reading order, yet C7 is expected: "last" picks the row, not the cell.
TEST(LabelScan, LastTakesTheLeftmostHitOfItsRow) {
    const auto sheet = sheetWith({{"B3", "POL"}, {"E3", "POL"}, {"C7", "POL"}, {"F7", "POL"}});
    EXPECT_EQ(lastOccurrence(sheet, "POL"), at("C7"));
}

TEST(LabelScan, MatchesExactTextOnly) {
    const auto sheet =
        sheetWith({{"A1", "pol"}, {"B2", " POL"}, {"C3", "POL "}, {"D4", "POLS"}}, {{"E5", 1.0}});
    EXPECT_EQ(firstOccurrence(sheet, "POL"), std::nullopt);
    EXPECT_EQ(lastOccurrence(sheet, "POL"), std::nullopt);
    // A number never equals a label, not even its own text.
    EXPECT_EQ(firstOccurrence(sheet, "1"), std::nullopt);
    EXPECT_EQ(firstOccurrence(sheet, "1.0"), std::nullopt);
    EXPECT_EQ(firstOccurrence(sheet, "pol"), at("A1"));
}

TEST(LabelScan, EmptySheetFindsNothing) {
    const auto sheet = sheetWith({});
    EXPECT_EQ(firstOccurrence(sheet, "POL"), std::nullopt);
    // Even an empty label finds nothing here, as the sheet has no cell to compare it with.
    EXPECT_EQ(lastOccurrence(sheet, ""), std::nullopt);
}

}  // namespace
}  // namespace ratedesk
