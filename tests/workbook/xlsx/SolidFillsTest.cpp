// Which cells carry a solid fill: as our writer saves them, as LibreOffice
// saves them, and none from a legacy workbook, whose fills are not read.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/support/TempFolder.h"
#include "workbook/CellFills.h"
#include "workbook/WorkbookError.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk::workbook {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR) / "check";

TEST(SolidFills, AreTheCellsOurWriterFilledWithTheirColours) {
    NewWorkbook book;
    book.setText(1, 1, "Origin");
    book.setText(2, 1, "Xiamen");
    book.setFill(2, 1, SolidFill{0xFFFF0000, 0xFFFF0000});
    book.setFill(3, 11, SolidFill{0x0000FFFF, 0x00008000});  // a fill without a value
    book.setText(4, 2, "AUEC");
    test::TempFolder folder;
    const fs::path file = folder.path() / "filled.xlsx";
    book.save(file);
    EXPECT_EQ(readSolidFills(file, 0), (std::vector<CellFill>{{{1, 0}, 0xFFFF0000, 0xFFFF0000},
                                                              {{2, 10}, 0x0000FFFF, 0x00008000}}));
}

TEST(SolidFills, AreReadFromAWorkbookLibreOfficeSaved) {
    const auto fills = readSolidFills(kFixtures / "hand_edited_Filled.xlsx", 0);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].cell, (CellPosition{3, 0}));  // A4, left red
    EXPECT_EQ(fills[0].foreground, 0xFFFF0000u);
}

TEST(SolidFills, NoneFromALegacyWorkbookAndNoSheetPastTheLast) {
    EXPECT_TRUE(readSolidFills(kFixtures / "hand_edited_Filled.xls", 0).empty());
    EXPECT_THROW(readSolidFills(kFixtures / "hand_edited_Filled.xls", 1), NoSuchSheet);
    EXPECT_THROW(readSolidFills(kFixtures / "hand_edited_Filled.xlsx", 1), NoSuchSheet);
    EXPECT_THROW(readSolidFills(kFixtures / "missing.xlsx", 0), WorkbookError);
}

}  // namespace
}  // namespace ratedesk::workbook
