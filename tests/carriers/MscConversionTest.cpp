// The MSC sheet finders and the conversion's own rules, on sheets built in
// memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carriers/MscConverter.h"
#include "template/ConversionError.h"
#include "tests/carriers/CellSheets.h"
#include "tests/carriers/ExpectedBook.h"
#include "workbook/WorkbookError.h"

namespace ratedesk {
namespace {

using test::sheetOf;
using test::T;
using workbook::CellValue;

TEST(MscFinders, HeadingRowIsTheFirstOccurrence) {
    const workbook::Sheet sheet = sheetOf(
        {{"H2", T("Port(s) of load")}, {"C2", T("Port(s) of load")}, {"A6", T("Port(s) of load")}});
    EXPECT_EQ(getStartingRow(sheet, "Port(s) of load"), 1u);
    for (const auto& cells : {test::SheetCells{{"A1", T("Port(s) of load ")}},
                              test::SheetCells{{"A1", T("port(s) of load")}, {"B2", 1.0}}})
        EXPECT_THROW(getStartingRow(sheetOf(cells), "Port(s) of load"), ConversionError);
}

TEST(MscFinders, EndRowIsTheFirstEmptyCellBelowTheHeading) {
    const workbook::Sheet sheet = sheetOf({{"G2", T("")},  // above the heading: not looked at
                                           {"G3", T("Port(s) of load")},
                                           {"G4", T("Busan")},
                                           {"G5", 0.0},
                                           {"G6", T(" ")},
                                           {"A7", T("x")},
                                           {"G8", T("Ningbo")}});
    EXPECT_EQ(getEndRow(sheet, 2, 6), 6u);
    EXPECT_EQ(getEndRow(sheet, 0, 6), 1u);
    // From the heading down to the last row, no empty cell.
    EXPECT_THROW(getEndRow(sheet, 6, 6), ConversionError);
    EXPECT_THROW(getEndRow(sheet, 7, 6), ConversionError);
    // The column lies beyond the sheet.
    EXPECT_THROW(getEndRow(sheet, 2, 7), workbook::CellOutOfRange);
}

TEST(MscFinders, DefaultValidityIsBesideTheLowestLabel) {
    const workbook::Sheet sheet = sheetOf({{"A1", T("Effective from:")},
                                           {"C1", 1.0},
                                           {"C2", 2.0},
                                           {"B4", T("Effective from:")},
                                           {"E4", T("Effective from:")},
                                           {"D4", 44256.0},
                                           {"D5", T("")},
                                           {"G6", T("x")}});
    const auto [start, expiry] = getStartAndEndRows(sheet, "Effective from:");
    EXPECT_EQ(start, CellValue(44256.0));
    EXPECT_EQ(expiry, CellValue(T("")));
}

TEST(MscFinders, DefaultValidityOutsideTheSheetFails) {
    const test::SheetCells cases[] = {
        {{"A1", T("x")}},
        {{"A1", T("Effective from:")}, {"C1", 1.0}},               // no row below
        {{"B1", T("Effective from:")}, {"A2", 1.0}, {"C2", 1.0}},  // C is the last column
        {{"C1", T("Effective from:")}, {"A2", 1.0}, {"D2", 1.0}},  // one column right only
    };
    for (const auto& cells : cases) {
        SCOPED_TRACE(cells.front().first);
        EXPECT_THROW(getStartAndEndRows(sheetOf(cells), "Effective from:"), ConversionError);
    }
}

workbook::Workbook workbookOf(test::SheetCells fourth, test::SheetCells sixth) {
    std::vector<workbook::Sheet> sheets;
    for (int i = 0; i < 6; ++i)
        sheets.push_back(i == 3   ? sheetOf(fourth, "Fourth")
                         : i == 5 ? sheetOf(sixth, "Sixth")
                                  : sheetOf({}, "Other"));
    return workbook::Workbook(std::move(sheets), workbook::DateSystem::Excel1900,
                              std::vector<std::vector<std::string>>(6));
}

const std::filesystem::path kPortCodes =
    std::filesystem::path(RATEDESK_FIXTURES_DIR) / "msc" / "port_codes.xlsx";

// Defaults of the sixth sheet; a block that ends at once on both sheets.
const test::SheetCells kEmptySixth{{"A1", T("Effective from:")},
                                   {"C1", 1.0},
                                   {"C2", 2.0},
                                   {"F3", T("Port(s) of load")},
                                   {"A4", T("end")}};

// A "DELETE" rate is read on every line of the block; the rest only where it
// is not skipped.
TEST(MscConversion, DeletedLinesReadOnlyTheirRate) {
    const workbook::Workbook book = workbookOf({{"A1", T("Effective from:")},
                                                {"C1", 1.0},
                                                {"C2", 2.0},
                                                {"G3", T("Port(s) of load")},
                                                {"G4", 5.0},  // a number, not read
                                                {"P4", T("DELETE")},
                                                {"A5", T("end")}},
                                               kEmptySixth);
    const MscConversion out = convertMsc(book, getPortSheetValue(kPortCodes));
    EXPECT_EQ(out.rowsEmitted, 0u);
    EXPECT_EQ(out.filled.lastRow(), 1u);
}

// One rate line on the fourth sheet: the ports of load, of discharge and the
// sizes as given, a rate of 1.
workbook::Workbook oneLine(const char* load, const char* discharge, const char* sizes) {
    return workbookOf({{"A1", T("Effective from:")},
                       {"C1", 1.0},
                       {"C2", 2.0},
                       {"G3", T("Port(s) of load")},
                       {"G4", T(load)},
                       {"K4", T(discharge)},
                       {"N4", T(sizes)},
                       {"P4", 1.0},
                       {"Z4", T("")},
                       {"A5", T("end")}},
                      kEmptySixth);
}

TEST(MscConversion, SizesAreMappedExactly) {
    const workbook::Workbook book =
        oneLine("Busan", "Genoa", "20DV,40DV,20TK,40TK,40HC,45HC,20dv, 20DV ,40DV2");
    const MscConversion out = convertMsc(book, getPortSheetValue(kPortCodes));
    const std::vector<const char*> expected{"20GP", "40GP", "20TK", "40TK", "40HC",
                                            "45HC", "20dv", "20GP", "40DV2"};
    ASSERT_EQ(out.rowsEmitted, expected.size());
    for (std::size_t n = 1; n <= expected.size(); ++n)
        EXPECT_EQ(out.filled.value(n + 1, 7), std::optional<CellValue>(T(expected[n - 1])))
            << "row " << n;
}

// Every cell given " (NO CODE)" is marked; the names go to the unresolved
// list once per marked cell, without the blank that led the marker.
TEST(MscConversion, UnresolvedNamesAreMarkedAndListed) {
    const workbook::Workbook book = oneLine("Busan,Jebel Ali", "Genoa,Piraeus", "20DV");
    const MscConversion out = convertMsc(book, getPortSheetValue(kPortCodes));
    ASSERT_EQ(out.rowsEmitted, 4u);
    EXPECT_EQ(out.filled.value(3, 2), std::optional<CellValue>(T("Piraeus ")));
    EXPECT_EQ(out.filled.value(4, 1), std::optional<CellValue>(T("Jebel Ali ")));
    EXPECT_EQ(out.unresolved.list(),
              (std::vector<UnresolvedText>{{"Piraeus", 2}, {"Jebel Ali", 2}}));
}

}  // namespace
}  // namespace ratedesk
