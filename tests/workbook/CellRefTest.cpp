/*
 * Checks the mapping between zero-based row and column positions and spreadsheet cell names, in
 * both directions. Fixed tables pin known names and refused texts, and a sweep over the whole
 * column range feeds what cellName writes back through parseCellName, so the two must agree.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "workbook/CellRef.h"

namespace ratedesk::workbook {
namespace {

TEST(CellRef, ColumnNames) {
    struct Case {
        std::size_t col;
        std::string name;
    };
    // Letters count from A to Z with no zero digit, so each width ends one short of the next: 25
    // is Z, 26 is AA, 701 is ZZ, 702 is AAA.
    const std::vector<Case> cases = {
        {0, "A"},   {25, "Z"},   {26, "AA"},   {51, "AZ"},
        {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(columnName(c.col), c.name);
    EXPECT_EQ(cellName(6, 2), "C7");
    EXPECT_EQ(cellName(1048575, 16383), "XFD1048576");
}

TEST(CellRef, ParsesWhatCellNameWrites) {
    for (std::size_t col = 0; col < 16384; ++col)
        for (const std::size_t row : {std::size_t{0}, std::size_t{41}, std::size_t{1048575}}) {
            const auto position = parseCellName(cellName(row, col));
            // ASSERT stops here before an empty optional would be dereferenced.
            ASSERT_TRUE(position.has_value()) << cellName(row, col);
            ASSERT_EQ(*position, (CellPosition{row, col})) << cellName(row, col);
        }
}

TEST(CellRef, ParsesNamesAndRefusesTheRest) {
    struct Case {
        std::string text;
        std::optional<CellPosition> position;
    };
    // XFE and row 1048577 are one past the last column and row. The split literal at the end keeps
    // the hex escape from swallowing the digit 1.
    const std::vector<Case> cases = {
        {"B20", CellPosition{19, 1}},
        {"b20", CellPosition{19, 1}},
        {"xfd1048576", CellPosition{1048575, 16383}},
        {"XFE1", std::nullopt},
        {"A1048577", std::nullopt},
        {"A0", std::nullopt},
        {"A", std::nullopt},
        {"20", std::nullopt},
        {"", std::nullopt},
        {"AAAAA1", std::nullopt},
        {"A1:B2", std::nullopt},
        {"$A$1", std::nullopt},
        {"A 1", std::nullopt},
        {"A-1", std::nullopt},
        {"A123456789", std::nullopt},
        {"A99999999999999999999", std::nullopt},
        {"\xC3\x84"
         "1",
         std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseCellName(c.text), c.position) << c.text;
}

}  // namespace
}  // namespace ratedesk::workbook
