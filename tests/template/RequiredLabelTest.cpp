#include <gtest/gtest.h>

#include <memory>

#include "template/LabelScan.h"
#include "workbook/Sheet.h"

namespace ratedesk {
namespace {

workbook::Sheet sheetWith(std::initializer_list<std::pair<const char*, const char*>> texts) {
    workbook::SheetBuilder builder("Rates", std::make_shared<workbook::StringPool>());
    for (const auto& [ref, text] : texts) {
        const auto at = workbook::parseCellName(ref);
        builder.setText(at->row, at->col, text);
    }
    return std::move(builder).build();
}

workbook::CellPosition at(const char* ref) { return *workbook::parseCellName(ref); }

TEST(RequiredLabel, FoundWhereTheScansFindIt) {
    const auto sheet = sheetWith({{"B3", "POL"}, {"E3", "POL"}, {"C7", "POL"}, {"F7", "POL"}});
    EXPECT_EQ(requireFirstOccurrence(sheet, "POL", "unused"), at("B3"));
    EXPECT_EQ(requireLastOccurrence(sheet, "POL", "unused"), at("C7"));
}

TEST(RequiredLabel, MissingNamesTheSheetTheLabelAndWhatCannotBeDone) {
    const auto sheet = sheetWith({{"A1", "pol"}, {"B2", "POL "}});
    const std::string expected =
        "sheet \"Rates\": no cell holds \"POL\", so the heading row cannot be found";
    for (const auto& find : {requireFirstOccurrence, requireLastOccurrence}) {
        try {
            find(sheet, "POL", "the heading row cannot be found");
            ADD_FAILURE() << "found a label the sheet lacks";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.what(), expected);
            EXPECT_EQ(e.sheet(), "Rates");
            EXPECT_FALSE(e.cell().has_value());
        }
    }
    EXPECT_EQ(missingLabel(sheet, "Area From", "the rate lines cannot be found").what(),
              std::string("sheet \"Rates\": no cell holds \"Area From\", so the rate lines "
                          "cannot be found"));
}

}  // namespace
}  // namespace ratedesk
