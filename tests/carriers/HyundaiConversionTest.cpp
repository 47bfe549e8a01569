/*
 * Builds small rate sheets in memory, runs them through convertHyundai and compares the two books
 * it returns cell by cell. Filled has a heading row and 25 columns, CubicValues has no headings,
 * and a converted sheet row adds three lines to both, one per container size. The tests first pin
 * down which rows are converted, from the last "POL" to an end marker, and then how contract
 * number, origin, routing, dates and transit time are derived. Failure cases expect an exception
 * whose text names the sheet and the trouble. The closing test covers the Comparison variant,
 * which leaves some of these steps out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "carriers/HyundaiConverter.h"
#include "template/ConversionError.h"
#include "template/RateTemplate.h"
#include "tests/carriers/ExpectedBook.h"
#include "tests/carriers/HyundaiSheets.h"
#include "workbook/WorkbookError.h"

namespace ratedesk {
namespace {

using test::HyundaiSheet;
using test::T;
using workbook::CellValue;
using workbook::DateSystem;
using workbook::NewWorkbook;
using Cells = std::map<std::size_t, CellValue>;

// Every column from 1 to lastCol holds exactly what `expected` says, and no
// cell has a fill.
void expectRow(const NewWorkbook& book, std::size_t row, const Cells& expected,
               std::size_t lastCol) {
    // Walking all columns, not just the expected ones, catches cells written by mistake. A column
    // missing from the map must be nullopt, meaning never written, which is not the same as
    // holding empty text.
    for (std::size_t col = 1; col <= lastCol; ++col) {
        SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(col));
        const auto it = expected.find(col);
        if (it == expected.end())
            EXPECT_EQ(book.value(row, col), std::nullopt);
        else
            EXPECT_EQ(book.value(row, col), std::optional<CellValue>(it->second));
        EXPECT_EQ(book.fill(row, col), std::nullopt);
    }
}

// Expected Filled cells of one line, keyed by column counted from 1. Columns 2, 4, 5, 8 and 9 hold
// the same text on all lines. Column 6 and the other numbers left out are expected to stay
// unwritten, since expectRow treats a missing key as an empty cell.
Cells filledLine(CellValue origin, const char* via, const char* container, CellValue transit,
                 const char* start, const char* expiry, CellValue contract) {
    Cells cells{{1, origin},    {2, T("AUEC")},    {3, T(via)},   {4, T("SEA")},
                {5, T("USD")},  {7, T(container)}, {8, T("N")},   {9, T("STD")},
                {19, T(start)}, {20, T(expiry)},   {21, contract}};
    // An empty transit time leaves column 16 out of the map, as the converter writes no cell for
    // it.
    if (!workbook::isEmpty(transit)) cells[16] = transit;
    return cells;
}

TEST(HyundaiConversion, WritesThreeLinesPerRowCellByCell) {
    auto sheet = HyundaiSheet()
                     .standardFrame()
                     .rateRow(12, T("CNSHA"), {1000.0, 2000.0, 2100.0}, T("SHANGHAI VIA BUSAN"),
                              {25.0, 30.0, 28.0}, 44197.0, 44227.0)
                     .rateRow(13, T("KRPUS"), {T("950"), 1900.0, 1950.0}, T("PUSAN"),
                              {T("9"), T("30"), T("28")}, 44228.0, 44255.9)
                     .build();
    const HyundaiConversion out = convertHyundai(sheet, DateSystem::Excel1900);

    // Both bounds count from 0. Data starts two rows below the last "POL", so 11 means "POL" in
    // sheet row 10; the end bound lies one row above the marker, so 23 means a marker in sheet row
    // 25.
    EXPECT_EQ(out.startRow, 11u);
    EXPECT_EQ(out.endBound, 23u);
    EXPECT_EQ(out.convertedRows, 2u);
    // lineCount comes from the bounds, not from the rows written: 3 * (23 - 11 - 1) = 33 here,
    // although two rows give six lines.
    EXPECT_EQ(out.lineCount, 3 * (23 - 11 - 1));

    for (std::size_t col = 1; col <= 25; ++col)
        EXPECT_EQ(out.filled.value(1, col),
                  std::optional<CellValue>(std::string(kTemplateHeadings[col - 1])));
    const CellValue contract = T("HDMU2021");
    // The origin is the replaced code CNSGH, while CubicValues below keeps CNSHA as read. All
    // three lines of a row share one transit time, the greatest of 25, 30 and 28.
    expectRow(out.filled, 2,
              filledLine(T("CNSGH"), "BUSAN", "20Gp", 30.0, "2021-01-01", "2021-01-31", contract),
              25);
    expectRow(out.filled, 3,
              filledLine(T("CNSGH"), "BUSAN", "40Gp", 30.0, "2021-01-01", "2021-01-31", contract),
              25);
    // The third size is spelled 40Hc in Filled and 40HC in CubicValues; the comparison is exact,
    // so the two spellings must stay apart.
    expectRow(out.filled, 4,
              filledLine(T("CNSGH"), "BUSAN", "40Hc", 30.0, "2021-01-01", "2021-01-31", contract),
              25);
    // Text transit times are compared as text, so "9" beats "30" and "28".
    expectRow(out.filled, 5,
              filledLine(T("KRPUS"), "PUSAN", "20Gp", T("9"), "2021-02-01", "2021-02-28", contract),
              25);
    expectRow(out.filled, 7,
              filledLine(T("KRPUS"), "PUSAN", "40Hc", T("9"), "2021-02-01", "2021-02-28", contract),
              25);
    EXPECT_EQ(out.filled.lastRow(), 7u);

    expectRow(
        out.cubicValues, 1,
        {{1, 1000.0}, {2, T("CNSHA")}, {3, T("20Gp")}, {4, T("2021-01-01")}, {5, T("2021-01-31")}},
        8);
    expectRow(
        out.cubicValues, 2,
        {{1, 2000.0}, {2, T("CNSHA")}, {3, T("40Gp")}, {4, T("2021-01-01")}, {5, T("2021-01-31")}},
        8);
    expectRow(
        out.cubicValues, 3,
        {{1, 2100.0}, {2, T("CNSHA")}, {3, T("40HC")}, {4, T("2021-01-01")}, {5, T("2021-01-31")}},
        8);
    // A rate stored as text stays text: "950" is not turned into a number.
    expectRow(out.cubicValues, 4,
              {{1, T("950")},
               {2, T("KRPUS")},
               {3, T("20Gp")},
               {4, T("2021-02-01")},
               {5, T("2021-02-28")}},
              8);
    EXPECT_EQ(out.cubicValues.lastRow(), 6u);
}

// One sheet layout with the bounds and counts it must give. The bounds count rows from 0, and rows
// from startRow up to but not including endBound are candidates for conversion.
struct BoundsCase {
    const char* name;
    std::function<void(HyundaiSheet&)> layout;
    std::size_t startRow;
    std::size_t endBound;
    std::size_t convertedRows;
    // Signed, because 3 * (endBound - startRow - 1) falls below zero when the start row reaches
    // the end bound.
    long long lineCount;
};

// Test output shows a case by its name, not as bytes.
void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class HyundaiBounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(HyundaiBounds, FindsStartAndEndAndCountsLines) {
    HyundaiSheet builder;
    // A contract number is supplied up front, since converting a row without one fails and the
    // layouts are about rows alone.
    builder.text("B2", "S/C NO.").text("C2", "SC-1");
    GetParam().layout(builder);
    const auto sheet = builder.build();
    const HyundaiConversion out = convertHyundai(sheet, DateSystem::Excel1900);
    EXPECT_EQ(out.startRow, GetParam().startRow);
    EXPECT_EQ(out.endBound, GetParam().endBound);
    EXPECT_EQ(out.convertedRows, GetParam().convertedRows);
    EXPECT_EQ(out.lineCount, GetParam().lineCount);
    // The last rows follow convertedRows, not lineCount: three lines per converted row, plus one
    // heading row in Filled.
    EXPECT_EQ(out.cubicValues.lastRow(), 3 * GetParam().convertedRows);
    EXPECT_EQ(out.filled.lastRow(), 1 + 3 * GetParam().convertedRows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HyundaiBounds,
    testing::Values(
        // "POL" in 0-based rows 5 and 9: data from row 11; marker at row 16.
        BoundsCase{"SeveralPolRowsLastWins",
                   [](HyundaiSheet& s) {
                       // The later "POL", in D10, sets the start: index 9 + 2 = 11. The marker B17
                       // has index 16, so the end bound is 15. Indexes 11 to 14, sheet rows 12 to
                       // 15, are converted, and the count is 3 * (15 - 11 - 1) = 9.
                       s.text("C6", "POL").text("D10", "POL").text("B17", "END");
                       for (int r = 12; r <= 15; ++r) s.rateRow(r, T("KRPUS"));
                   },
                   11, 15, 4, 9},
        // The row just above the marker is looked at by nobody.
        BoundsCase{"RowAboveMarkerNotConverted",
                   [](HyundaiSheet& s) {
                       s.text("C10", "POL").text("B17", "END");
                       // Row 16 is a complete rate row at index 15, which equals the end bound and
                       // is therefore left out: five rows are laid down and four converted.
                       for (int r = 12; r <= 16; ++r) s.rateRow(r, T("KRPUS"));
                   },
                   11, 15, 4, 9},
        BoundsCase{"SkippedRowsStillCount",
                   [](HyundaiSheet& s) {
                       // A row is converted when both C and D are filled, so rows 12 and 15 are,
                       // while 13 and 14 are passed over. The count ignores that: 3 * (20 - 11 -
                       // 1) = 24.
                       s.text("C10", "POL").text("B22", "END");
                       s.rateRow(12, T("KRPUS"));
                       s.text("C13", "KRINC");  // D empty
                       s.number("D14", 5.0);    // C empty
                       s.rateRow(15, T("JPTYO"));
                   },
                   11, 20, 2, 24},
        // A number, even 0, and text of spaces are not empty.
        BoundsCase{"ZeroAndSpacesAreNotEmpty",
                   [](HyundaiSheet& s) {
                       // Row 12 has the number 0 in C and spaces in D, row 13 has a space in C and
                       // 0 in D. Both pass the test for filled cells, which neither trims text nor
                       // treats zero as missing.
                       s.text("C10", "POL").text("B20", "END");
                       s.rateRow(12, 0.0, {T("   "), 1.0, 2.0});
                       s.rateRow(13, T(" "), {0.0, 1.0, 2.0});
                   },
                   11, 18, 2, 18},
        // Markers above row index 16 are ignored; the first from 16 on wins.
        BoundsCase{"EndMarkerSearchStartsAtRow17",
                   [](HyundaiSheet& s) {
                       // B12 stands beside an empty C12 and would end the data if the search began
                       // higher. The first hit is B18, index 17, giving an end bound of 16 and a
                       // count of 3 * (16 - 4 - 1) = 33.
                       s.text("C3", "POL").text("B12", "early").text("B18", "END");
                       s.text("B19", "later");
                       s.rateRow(5, T("KRPUS"));
                       // With D6 empty this row is not converted either, which leaves row 5 as the
                       // one converted row.
                       s.text("B6", "x").text("C6", "CNSHA");  // B and C filled: not a marker
                   },
                   4, 16, 1, 33},
        BoundsCase{"StartRowEqualToEndBound",
                   [](HyundaiSheet& s) { s.text("C14", "POL").text("B17", "END").text("Q1", "x"); },
                   15, 15, 0, -3},
        BoundsCase{"StartRowBelowEndBound",
                   [](HyundaiSheet& s) { s.text("C20", "POL").text("B17", "END"); }, 21, 15, 0,
                   -21}),
    [](const auto& info) { return std::string(info.param.name); });

// A start row equal to the end bound is no failure: the headings are written, CubicValues stays
// empty and the count is 3 * (15 - 15 - 1) = -3.
TEST(HyundaiConversion, NoRowsGivesHeadingsOnly) {
    auto sheet = HyundaiSheet().text("C14", "POL").text("B17", "END").text("Q1", "x").build();
    const auto out = convertHyundai(sheet, DateSystem::Excel1900);
    EXPECT_EQ(out.lineCount, -3);
    EXPECT_EQ(out.filled.lastRow(), 1u);
    EXPECT_EQ(out.cubicValues.lastRow(), 0u);
    EXPECT_EQ(out.filled.value(1, 25), std::optional<CellValue>(T("Origin P/C")));
}

// Completes a caller's layout with "POL", an end marker and one rate row, then returns the
// contract number of the first line. The layout has to hold an "S/C NO." with a cell to its right,
// or the conversion throws before there is a value to read.
CellValue contractOf(HyundaiSheet builder) {
    builder.text("C10", "POL").text("B25", "END").rateRow(12, T("KRPUS"));
    const auto sheet = builder.build();
    return *convertHyundai(sheet, DateSystem::Excel1900).filled.value(2, filled::kContractNumber);
}

// The number is taken from the cell right of the label. Cells are met row by row and from left to
// right, and a later hit replaces an earlier one: F5 wins over C3, and keeps its type as a number.
TEST(HyundaiContractNumber, LastScNoCellMetWins) {
    EXPECT_EQ(contractOf(HyundaiSheet()
                             .text("B3", "S/C NO.")
                             .text("C3", "FIRST")
                             .text("E5", "S/C NO.")
                             .number("F5", 778899.0)),
              CellValue(778899.0));
    // Within one row the rightmost hit is the last one met.
    EXPECT_EQ(contractOf(HyundaiSheet()
                             .text("A3", "S/C NO.")
                             .text("B3", "LEFT")
                             .text("D3", "S/C NO.")
                             .text("E3", "RIGHT")),
              CellValue(T("RIGHT")));
}

// The scan of a row ends at its first "POL". In row 6 that is B6, so D6 is never reached and the
// value beside B3 stands.
TEST(HyundaiContractNumber, HitRightOfTheRowsFirstPolIsNotSeen) {
    EXPECT_EQ(contractOf(HyundaiSheet()
                             .text("B3", "S/C NO.")
                             .text("C3", "SEEN")
                             .text("B6", "POL")
                             .text("D6", "S/C NO.")
                             .text("E6", "HIDDEN")),
              CellValue(T("SEEN")));
}

// C13 is filled but D13 is not, so no row is converted and the contract number is never needed.
// The ScNoMissingWithARow case below is the counterpart that fails.
TEST(HyundaiContractNumber, MissingIsFineWhenNoRowIsConverted) {
    auto sheet = HyundaiSheet()
                     .text("C10", "POL")
                     .text("B25", "END")
                     .text("C13", "KRINC")
                     .text("Q1", "note")
                     .build();
    EXPECT_EQ(convertHyundai(sheet, DateSystem::Excel1900).convertedRows, 0u);
}

// Eight codes are replaced. The last four cases show what passes through unchanged: lower case, a
// trailing blank, a code not in the list and a number.
TEST(HyundaiOrigin, LocationCodePairsReplaceOnlyExactCodes) {
    const std::vector<std::pair<CellValue, CellValue>> cases{
        {T("CNSHA"), T("CNSGH")},   {T("CNTAO"), T("CNQDG")}, {T("CNDLC"), T("CNDAL")},
        {T("CNFOC"), T("CNFZG")},   {T("CNNAH"), T("CNSHG")}, {T("CNSWA"), T("CNSTG")},
        {T("CNXMN"), T("CNXAM")},   {T("CNCGO"), T("CNZGZ")}, {T("cnsha"), T("cnsha")},
        {T("CNSHA "), T("CNSHA ")}, {T("KRPUS"), T("KRPUS")}, {1234.0, 1234.0},
    };
    for (const auto& [port, origin] : cases) {
        auto sheet = HyundaiSheet().standardFrame().rateRow(12, port).build();
        const auto out = convertHyundai(sheet, DateSystem::Excel1900);
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(out.filled.value(2 + j, filled::kOrigin), std::optional(origin));
            // CubicValues keeps the port as read, on all three lines, even where Filled has the
            // replaced code.
            EXPECT_EQ(out.cubicValues.value(1 + j, 2), std::optional(port));
        }
    }
}

// Blanks at the end do not produce an empty last word, tabs and no-break spaces separate words,
// and a slash does not. When adding cases, mind that a hex escape swallows hex digits after it:
// \xA0 followed by K is fine, but a word starting with A to F would need a split literal.
TEST(HyundaiVia, IsTheLastWordOfTheRouting) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"SHANGHAI VIA BUSAN", "BUSAN"},
        {"BUSAN", "BUSAN"},
        {"  SHANGHAI\t VIA  BUSAN \n", "BUSAN"},
        {"SHANGHAI VIA\xC2\xA0KAOHSIUNG", "KAOHSIUNG"},  // no-break space
        {"T/S SGSIN", "SGSIN"},
    };
    for (const auto& [routing, via] : cases) {
        auto sheet = HyundaiSheet()
                         .standardFrame()
                         .rateRow(12, T("KRPUS"), {1.0, 2.0, 3.0}, routing)
                         .build();
        EXPECT_EQ(convertHyundai(sheet, DateSystem::Excel1900).filled.value(2, filled::kVia),
                  std::optional<CellValue>(via))
            << routing;
    }
}

TEST(HyundaiDates, FollowTheWorkbooksDateSystem) {
    struct Case {
        double serial;
        DateSystem system;
        const char* text;
    };
    // The fraction, a time of day, is dropped. In the 1900 system serials 59 and 61 lie on either
    // side of 60, a day that never existed and that fails below. The 1904 system counts from 0 on
    // 1904-01-01, so the same serial lands 1462 days later: 44197 is 2025-01-02.
    for (const Case& c : {Case{44197, DateSystem::Excel1900, "2021-01-01"},
                          Case{44197.99, DateSystem::Excel1900, "2021-01-01"},
                          Case{59, DateSystem::Excel1900, "1900-02-28"},
                          Case{61, DateSystem::Excel1900, "1900-03-01"},
                          Case{44197, DateSystem::Excel1904, "2025-01-02"},
                          Case{0.5, DateSystem::Excel1904, "1904-01-01"}}) {
        auto sheet = HyundaiSheet()
                         .standardFrame()
                         .rateRow(12, T("KRPUS"), {1.0, 2.0, 3.0}, T("VIA X"), {1.0, 2.0, 3.0},
                                  c.serial, c.serial)
                         .build();
        const auto out = convertHyundai(sheet, c.system);
        // Start and expiry are read from different lines, the first and the last, so the dates
        // must reach more than one line of the row.
        EXPECT_EQ(out.filled.value(2, filled::kStartDate), std::optional<CellValue>(T(c.text)));
        EXPECT_EQ(out.filled.value(4, filled::kExpiryDate), std::optional<CellValue>(T(c.text)));
        EXPECT_EQ(out.cubicValues.value(3, 4), std::optional<CellValue>(T(c.text)));
        EXPECT_EQ(out.cubicValues.value(3, 5), std::optional<CellValue>(T(c.text)));
    }
}

TEST(HyundaiTransitTime, IsTheGreatestOfThreeNumbersOrThreeTexts) {
    using Times = std::array<CellValue, 3>;
    // Numbers compare by value, texts by character codes: "9" is above "30" because its first
    // character is, "abc" is above its own beginning "ab", and capital B is below small a. Mixing
    // numbers and texts is a failure, covered further down.
    const std::vector<std::pair<Times, std::optional<CellValue>>> cases{
        {{25.0, 30.0, 28.0}, 30.0},
        {{-1.0, 0.0, -5.0}, 0.0},
        {{T("25"), T("30"), T("28")}, T("30")},
        {{T("9"), T("30"), T("28")}, T("9")},  // by character codes
        {{T(""), T("7"), T("")}, T("7")},      // empty text is least
        {{T("abc"), T("ab"), T("B")}, T("abc")},
        {{T(""), T(""), T("")}, std::nullopt},  // empty text leaves the cell empty
    };
    for (const auto& [times, greatest] : cases) {
        auto sheet = HyundaiSheet()
                         .standardFrame()
                         .rateRow(12, T("KRPUS"), {1.0, 2.0, 3.0}, T("VIA X"), times)
                         .build();
        const auto out = convertHyundai(sheet, DateSystem::Excel1900);
        // The same result, or the same unwritten cell, is expected on all three lines.
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_EQ(out.filled.value(2 + j, filled::kTransitTime), greatest);
    }
}

// A layout that must make the conversion throw, with the pieces of text its message has to
// contain.
struct FailureCase {
    const char* name;
    std::function<void(HyundaiSheet&)> layout;
    std::vector<std::string> causeHas;  // pieces the cause text names
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class HyundaiFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(HyundaiFailures, FailWithACauseNamingTheCell) {
    // The sheet gets a name of its own here, so that finding it in the cause cannot be chance; it
    // is checked for all cases in addition to their own pieces.
    HyundaiSheet builder("HMM Rates");
    GetParam().layout(builder);
    const auto sheet = builder.build();
    // The handler takes std::runtime_error, the base type, so the test holds for different error
    // classes as long as the message fits. An exception of another type escapes and fails the
    // test.
    try {
        convertHyundai(sheet, DateSystem::Excel1900);
        FAIL() << "the conversion did not fail";
    } catch (const std::runtime_error& e) {
        const std::string cause = e.what();
        EXPECT_NE(cause.find("HMM Rates"), std::string::npos) << cause;
        for (const std::string& piece : GetParam().causeHas)
            EXPECT_NE(cause.find(piece), std::string::npos) << cause << " lacks " << piece;
    }
}

// Lays down a frame and one good row, so that a bad row added later is not the first one
// converted.
void frameWithRow(HyundaiSheet& s) { s.standardFrame().rateRow(12, T("KRPUS")); }

// Causes name cells in sheet notation: routing in K, transit times in L to N, start date in P,
// expiry date in Q. Each layout breaks one thing and keeps the rest valid, so that the failure
// named is the one intended.
INSTANTIATE_TEST_SUITE_P(
    Cases, HyundaiFailures,
    testing::Values(
        FailureCase{
            "NoPol",
            [](HyundaiSheet& s) { s.text("B2", "S/C NO.").text("C2", "x").text("B25", "E"); },
            {"\"POL\""}},
        FailureCase{"NoEndMarker",
                    [](HyundaiSheet& s) {
                        s.text("B2", "S/C NO.").text("C2", "x").text("C10", "POL");
                        // Neither cell can serve as the marker: B16 lies above the first row
                        // searched, and B30 has a filled C30 beside it.
                        s.text("B16", "above row 17").text("C30", "x").text("B30", "both filled");
                    },
                    {"end marker"}},
        FailureCase{"TwoColumnsOnly",
                    [](HyundaiSheet& s) { s.text("A3", "POL").text("B20", "END"); },
                    {"2 columns"}},
        FailureCase{
            "ScNoInLastColumn",
            [](HyundaiSheet& s) { s.text("C10", "POL").text("B25", "E").text("Q3", "S/C NO."); },
            {"Q3", "last column"}},
        FailureCase{
            "ScNoMissingWithARow",
            [](HyundaiSheet& s) { s.text("C10", "POL").text("B25", "E").rateRow(12, T("KRPUS")); },
            {"C12", "S/C NO."}},
        FailureCase{"RoutingIsANumber",
                    [](HyundaiSheet& s) {
                        s.standardFrame().rateRow(12, T("KRPUS"), {1.0, 2.0, 3.0}, 5.0);
                    },
                    {"K12", "number 5.0"}},
        FailureCase{"RoutingIsEmpty",
                    [](HyundaiSheet& s) {
                        s.standardFrame().rateRow(12, T("KRPUS"), {1.0, 2.0, 3.0}, T(""));
                    },
                    {"K12", "empty"}},
        FailureCase{"RoutingIsSpaces",
                    [](HyundaiSheet& s) {
                        s.standardFrame().rateRow(12, T("KRPUS"), {1.0, 2.0, 3.0}, T("   "));
                    },
                    {"K12"}},
        FailureCase{"StartDateIsText",
                    [](HyundaiSheet& s) {
                        s.standardFrame().rateRow(12, T("KRPUS"), {1.0, 2.0, 3.0}, T("VIA X"),
                                                  {1.0, 2.0, 3.0}, T("2021-01-01"));
                    },
                    {"P12", "start date", "2021-01-01"}},
        FailureCase{"StartDateIsEmpty",
                    [](HyundaiSheet& s) {
                        s.standardFrame().rateRow(12, T("KRPUS"), {1.0, 2.0, 3.0}, T("VIA X"),
                                                  {1.0, 2.0, 3.0}, T(""));
                    },
                    {"P12", "empty"}},
        FailureCase{"StartDateIsZero",
                    [](HyundaiSheet& s) {
                        s.standardFrame().rateRow(12, T("KRPUS"), {1.0, 2.0, 3.0}, T("VIA X"),
                                                  {1.0, 2.0, 3.0}, 0.0);
                    },
                    {"P12"}},
        FailureCase{"ExpiryDateIsNegative",
                    [](HyundaiSheet& s) {
                        s.standardFrame().rateRow(12, T("KRPUS"), {1.0, 2.0, 3.0}, T("VIA X"),
                                                  {1.0, 2.0, 3.0}, 44197.0, -3.0);
                    },
                    {"Q12", "expiry date"}},
        FailureCase{"DateSerialOfNoDay",
                    [](HyundaiSheet& s) {
                        // Serial 60 is 29 February 1900 in the 1900 date system. That day is not
                        // in the calendar, so it is refused instead of moved to a neighbour.
                        s.standardFrame().rateRow(12, T("KRPUS"), {1.0, 2.0, 3.0}, T("VIA X"),
                                                  {1.0, 2.0, 3.0}, 60.0);
                    },
                    {"P12", "29 February 1900"}},
        FailureCase{"TransitTimesMixed",
                    [](HyundaiSheet& s) {
                        s.standardFrame().rateRow(12, T("KRPUS"), {1.0, 2.0, 3.0}, T("VIA X"),
                                                  {25.0, T("30"), 28.0});
                    },
                    {"L12", "N12"}},
        FailureCase{"NumberBesideAnEmptyTransitTime",
                    [](HyundaiSheet& s) {
                        // An empty cell counts as text, so beside numbers it makes the three times
                        // mixed. Among texts it is accepted and ranks lowest.
                        s.standardFrame().rateRow(12, T("KRPUS"), {1.0, 2.0, 3.0}, T("VIA X"),
                                                  {25.0, T(""), 28.0});
                    },
                    {"L12", "empty"}},
        // Only a later row is bad: the failure still names it.
        FailureCase{"SecondRowBad",
                    [](HyundaiSheet& s) {
                        // Row 12 converts, row 13 is blank and passed over, and the text "open" as
                        // expiry date stops the conversion at row 14.
                        frameWithRow(s);
                        s.rateRow(14, T("KRINC"), {1.0, 2.0, 3.0}, T("VIA X"), {1.0, 2.0, 3.0},
                                  44197.0, T("open"));
                    },
                    {"Q14"}},
        // A sheet narrower than column Q: reading the dates goes outside it.
        FailureCase{"ReadOutsideTheSheet",
                    [](HyundaiSheet& s) {
                        s.text("B2", "S/C NO.").text("C2", "x").text("C10", "POL").text("B25", "E");
                        // The cells are placed one by one because a rate row would fill P and Q as
                        // well. N12 is the furthest cell, so contract number, routing and transit
                        // times can be read, and the first read to leave the sheet is the start
                        // date in P12.
                        s.text("C12", "KRPUS").number("D12", 1.0).text("K12", "VIA X");
                        s.number("L12", 1.0).number("M12", 2.0).number("N12", 3.0);
                    },
                    {"P12", "outside"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HyundaiFailures, CarryTheSheetAndCell) {
    auto sheet =
        HyundaiSheet().standardFrame().rateRow(12, T("KRPUS"), {1.0, 2.0, 3.0}, 7.0).build();
    try {
        convertHyundai(sheet, DateSystem::Excel1900);
        FAIL();
    } catch (const ConversionError& e) {
        // The default sheet name is "Rates". The position counts from 0, so row 11 and column 10
        // are cell K12, the routing that holds a number.
        EXPECT_EQ(e.sheet(), "Rates");
        EXPECT_EQ(e.cell(), std::optional(workbook::CellPosition{11, 10}));
    }
}

// The rate difference finder's variant: origin as read, no T/Time (L to N
// are never read), CubicValues A to C only.
TEST(HyundaiComparisonVariant, KeepsOriginAndSkipsTransitAndCubicDates) {
    // The text among the transit times would fail the ordinary variant as mixed; here it must go
    // unnoticed.
    auto sheet = HyundaiSheet()
                     .standardFrame()
                     .rateRow(12, T("CNSHA"), {1000.0, 2000.0, 2100.0}, T("SHANGHAI VIA BUSAN"),
                              {25.0, T("mixed"), 28.0})
                     .build();
    const auto out = convertHyundai(sheet, DateSystem::Excel1900, HyundaiVariant::Comparison);
    Cells line =
        filledLine(T("CNSHA"), "BUSAN", "40Gp", T(""), "2021-01-01", "2021-01-31", T("HDMU2021"));
    expectRow(out.filled, 3, line, 25);
    // Looking at eight columns while expecting three makes sure the dates in D and E are left out.
    expectRow(out.cubicValues, 3, {{1, 2100.0}, {2, T("CNSHA")}, {3, T("40HC")}}, 8);
}

}  // namespace
}  // namespace ratedesk
