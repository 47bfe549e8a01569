/*
 * Covers the label scans for labels a sheet must have. A hit gives the same cell as the plain
 * scans, but as a position and not an optional; a miss throws a ConversionError whose sentence
 * joins the sheet, the label and the caller's own clause.
 */
#include <gtest/gtest.h>

#include <string>

#include "template/LabelScan.h"
#include "tests/carriers/CellSheets.h"
#include "workbook/CellRef.h"

namespace ratedesk {
namespace {

workbook::CellPosition at(const char* ref) { return *workbook::parseCellName(ref); }

TEST(RequiredLabel, FoundWhereTheScansFindIt) {
    const auto sheet = test::sheetOf({{"B3", "POL"}, {"E3", "POL"}, {"C7", "POL"}, {"F7", "POL"}});
    // The third argument goes into the error text, so it plays no part when the label is found.
    EXPECT_EQ(requireFirstOccurrence(sheet, "POL", "unused"), at("B3"));
    EXPECT_EQ(requireLastOccurrence(sheet, "POL", "unused"), at("C7"));
}

TEST(RequiredLabel, MissingNamesTheSheetTheLabelAndWhatCannotBeDone) {
    const auto sheet = test::sheetOf({{"A1", "pol"}, {"B2", "POL "}});
    const std::string expected =
        "sheet \"Rates\": no cell holds \"POL\", so the heading row cannot be found";
    // Both functions have the same signature, so one loop holds them to the same message.
    for (const auto& find : {requireFirstOccurrence, requireLastOccurrence}) {
        try {
            find(sheet, "POL", "the heading row cannot be found");
            ADD_FAILURE() << "found a label the sheet lacks";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.what(), expected);
            EXPECT_EQ(e.sheet(), "Rates");
            // A label that is nowhere has no cell to report, so the error names just the sheet.
            EXPECT_FALSE(e.cell().has_value());
        }
    }
    EXPECT_EQ(missingLabel(sheet, "Area From", "the rate lines cannot be found").what(),
              std::string("sheet \"Rates\": no cell holds \"Area From\", so the rate lines "
                          "cannot be found"));
}

}  // namespace
}  // namespace ratedesk
