// The HSUD conversion in memory: on the fixture sheets, and on small sheets
// built here for the cell rules and the failures.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "carriers/HsudConverter.h"
#include "template/ConversionError.h"
#include "template/PortCodes.h"
#include "tests/carriers/CarrierFixtures.h"
#include "tests/carriers/CellSheets.h"
#include "tests/carriers/FixtureCases.h"
#include "tests/carriers/HsudExpected.h"
#include "workbook/CellRef.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"

namespace ratedesk {
namespace {

using test::ExpectedSheet;
using test::HsudPair;
using test::T;
using workbook::CellValue;

const test::CarrierFixtures& kFixtures = test::kHsudFixtures;

// The workbook is a temporary that lives until the end of the full expression, so its sheet stays
// valid throughout convertHsud. The sheet must not be kept beyond this line.
HsudConversion convertFixture(const char* name) {
    return convertHsud(kFixtures.open(name).sheet(0), kFixtures.ports());
}

// Both outputs cell by cell, as the pairs make them.
void expectOutputs(const HsudConversion& out, const std::vector<HsudPair>& pairs,
                   const CellValue& start, const CellValue& expiry) {
    // One list of pairs serves both books, since a pair writes one row to each. Filled starts with
    // a heading row and CubicValues does not, so pair k, counted from 0, stands in row k + 2 of
    // the first and row k + 1 of the second.
    test::expectBook(out.filled, test::expectedFilled(pairs, start, expiry), "Filled");
    test::expectBook(out.cubicValues, test::expectedCubicValues(pairs, start, expiry),
                     "CubicValues");
}

class HsudRealistic : public testing::TestWithParam<const char*> {};

TEST_P(HsudRealistic, WritesEveryPairCellByCellWithItsFills) {
    const HsudConversion out = convertFixture(GetParam());
    expectOutputs(out, test::realisticPairs(), test::kRealisticStart, test::kRealisticExpiry);
    // Unlike the HAPAG count of sheet rows, lineCount here is the number of pairs written: a line
    // with two ports of discharge adds 2, a line without pairs adds 0.
    EXPECT_EQ(out.lineCount, 10);
    EXPECT_EQ(out.polMismatches, 3);
    EXPECT_EQ(out.podMismatches, 2);
    EXPECT_EQ(out.unresolved, test::realisticUnresolved());
}

// The same pairs are expected from both formats. Their case names differ by the extension, which
// fixtureCaseName keeps.
INSTANTIATE_TEST_SUITE_P(Fixtures, HsudRealistic,
                         testing::Values("hsud_realistic.xlsx", "hsud_realistic.xls"),
                         test::fixtureCaseName);

// The lower "POL" and the first hit of the lower "Agr. Eff. Date" row count;
// text dates stay text; codes keep their type; an empty code still writes a pair.
TEST(HsudConversion, RulesFixture) {
    // When one port of loading of a line misses, the line's other pairs are marked too: CNSHA
    // below is a resolved code and still carries the mark. The unresolved port of loading is
    // written as the cell's text with "(" added, the port of discharge as its text unchanged, so
    // "Qqq (" has only its own bracket.
    const HsudConversion out = convertFixture("hsud_rules.xlsx");
    const std::vector<HsudPair> pairs{
        {4711.0, T(""), "40", "HAZ", T(""), {"100", "", "", "7", "8"}},
        {4711.0, T("AUSYD"), "40", "HAZ", T(""), {"100", "", "", "7", "8"}},
        {T("CNSHA"),
         T("AUSYD"),
         "2045.0",
         "",
         T("5 days"),
         {"100", "200", "300", "400", "500"},
         true},
        {T("Shanghai, Busan("),
         T("AUSYD"),
         "2045.0",
         "",
         T("5 days"),
         {"100", "200", "300", "400", "500"},
         true},
        {T("Xyz("), T("Qqq ("), "40RE", "", 9.0, {"1", "2", "3", "4", "5"}, true, true},
    };
    expectOutputs(out, pairs, T("01.03.2021"), T("31.05.2021"));
    // Five pairs in all: the last three have a marked port of loading, the last one also a marked
    // port of discharge. The unresolved list names the cell text without the added "(", once per
    // text, with the number of pairs it marked.
    EXPECT_EQ(out.lineCount, 5);
    EXPECT_EQ(out.polMismatches, 3);
    EXPECT_EQ(out.podMismatches, 1);
    EXPECT_EQ(out.unresolved,
              (std::vector<UnresolvedText>{{"Shanghai, Busan", 2}, {"Xyz", 1}, {"Qqq (", 1}}));
}

// With no row below the heading, CubicValues stays wholly empty. A single row below it, even one
// without pairs, is enough to bring in the legend, as LegendFollowsTheFirstLineEvenWithoutPairs
// shows.
TEST(HsudConversion, HeadingInTheLastRowWritesHeadingsOnlyAndNoLegend) {
    const HsudConversion out = convertFixture("hsud_heading_last.xlsx");
    test::expectBook(out.filled, test::expectedFilled({}, T(""), T("")), "Filled");
    EXPECT_EQ(out.cubicValues.lastRow(), 0u);
    EXPECT_EQ(out.lineCount, 0);
    EXPECT_EQ(out.polMismatches, 0);
    EXPECT_EQ(out.podMismatches, 0);
    EXPECT_TRUE(out.unresolved.empty());
}

// The line between the two "POL" rows would write a pair of its own were
// the upper one taken as the heading.
TEST(HsudConversion, OnlyTheLinesBelowTheLowerOfTwoPolRowsAreRates) {
    const HsudConversion out = convertFixture("hsud_two_pol_rows.xlsx");
    const std::vector<HsudPair> pairs{
        {T("CNNGB"), T("AUMEL"), "40GP", "GEN", 18.0, {"1250.00", "310.00", "", "12.50", ""}}};
    expectOutputs(out, pairs, test::kRealisticStart, test::kRealisticExpiry);
    EXPECT_EQ(out.lineCount, 1);
    EXPECT_EQ(out.polMismatches, 0);
    EXPECT_EQ(out.podMismatches, 0);
}

// A small sheet 40 columns wide: the dates in B1:B2, "POL" in H3, rate
// lines from row 4.
class SmallSheet {
  public:
    // The agreement dates are read from the cell right of their label and the one below that,
    // hence B1 and B2 for a label in A1. "PAN" in AN3 makes the sheet reach column 40 (26 + 14),
    // without which reading a pair's last rate cell would run off the sheet.
    SmallSheet() : builder_("Small", std::make_shared<workbook::StringPool>()) {
        text("A1", "Agr. Eff. Date").number("B1", 44256).number("B2", 44377).text("H3", "POL");
        text("AN3", "PAN");
    }
    // Returns the sheet itself so that calls can be chained. `ref` must be a valid cell name,
    // because the parsed result is dereferenced unchecked. A later call for the same cell replaces
    // its content, which the tests use to change one cell of a line.
    SmallSheet& text(const char* ref, const char* value) {
        const auto at = *workbook::parseCellName(ref);
        builder_.setText(at.row, at.col, value);
        return *this;
    }
    SmallSheet& number(const char* ref, double value) {
        const auto at = *workbook::parseCellName(ref);
        builder_.setNumber(at.row, at.col, value);
        return *this;
    }
    // Takes text or a number, so that a table of cases can hold either in one column. Anything but
    // text must be a double, or std::get throws.
    SmallSheet& value(const char* ref, const CellValue& value) {
        if (const auto* t = std::get_if<std::string>(&value)) return text(ref, t->c_str());
        return number(ref, std::get<double>(value));
    }
    // One pair on sheet row `row`: Shanghai to Sydney, 40 GP, rates as text.
    SmallSheet& line(int row) {
        // Call this before changing single cells of the row, since it sets them all anew. The
        // bracket in "Sydney (AU)" matters: without it the line writes no pair. AD, AF, AJ, AL and
        // AN hold the freight, BAF, ECA, ISPS and PAN rates. W, the transit time, is left unset.
        const std::string r = std::to_string(row);
        for (const auto& [col, v] :
             std::initializer_list<std::pair<const char*, const char*>>{{"H", "Shanghai"},
                                                                        {"M", "Sydney (AU)"},
                                                                        {"S", "GP"},
                                                                        {"T", "GENERAL"},
                                                                        {"AD", "1,000"},
                                                                        {"AF", "2"},
                                                                        {"AJ", "3"},
                                                                        {"AL", "4"},
                                                                        {"AN", "5"}})
            text((col + r).c_str(), v);
        return number(("R" + r).c_str(), 40);
    }
    // Moves the builder out, so a SmallSheet can be built, and thus passed to convert(), once
    // only.
    workbook::Sheet build() { return std::move(builder_).build(); }

  private:
    workbook::SheetBuilder builder_;
};

HsudConversion convert(SmallSheet& sheet) { return convertHsud(sheet.build(), kFixtures.ports()); }

TEST(HsudConversion, ContainerText) {
    struct Case {
        CellValue size;
        CellValue type;
        const char* container;
    };
    // The size becomes a whole number and the type follows it as text. Decimals are cut toward
    // zero: 40.7 gives 40, and -0.5 gives 0 without a sign. 1e20 is written out in full, with no
    // exponent. Size text loses outer blanks, the no-break space included, a plus sign and leading
    // zeros. Only exactly "RF" and "RH" turn into "RE", so "rf" and " RF" stay. A numeric type
    // keeps its decimal, so 40 and 45.0 join to "4045.0". The no-break space is a literal of its
    // own because a hex escape would also swallow the digits "20".
    const Case cases[] = {
        {40.0, T("RF"), "40RE"},
        {40.0, T("RH"), "40RE"},
        {20.0, T("GP"), "20GP"},
        {40.0, T("RE"), "40RE"},
        {40.0, T("rf"), "40rf"},
        {40.0, T(" RF"), "40 RF"},
        {40.7, T("GP"), "40GP"},
        {-40.7, T(""), "-40"},
        {-0.5, T(""), "0"},
        {1e20, T(""), "100000000000000000000"},
        {T("40"), T("HC"), "40HC"},
        {T(" 40\t"), T(""), "40"},
        {T("040"), T(""), "40"},
        {T("+20"), T(""), "20"},
        {40.0, 45.0, "4045.0"},
        {40.0, 0.5, "400.5"},
        {T("\xC2\xA0"
           "20"),
         T("GP"), "20GP"},
    };
    for (const Case& c : cases) {
        SmallSheet sheet;
        sheet.line(4).value("R4", c.size).value("S4", c.type);
        const HsudConversion out = convert(sheet);
        // The same container text goes into both books, in row 2 below Filled's heading and in row
        // 1 of CubicValues.
        EXPECT_EQ(out.filled.value(2, filled::kContainer), std::optional<CellValue>(T(c.container)))
            << c.container;
        EXPECT_EQ(out.cubicValues.value(1, 2), std::optional<CellValue>(T(c.container)))
            << c.container;
    }
}

TEST(HsudConversion, CommodityCodeByExactText) {
    struct Case {
        CellValue commodity;
        const char* code;
    };
    // Case and blanks count, so "General" and "GENERAL " get no code, and neither does "HAZ",
    // which is a code and not a commodity. A number is no failure here, unlike in the rate cells.
    const Case cases[] = {{T("GENERAL"), "GEN"}, {T("NOR"), "GEN"},  {T("DG"), "HAZ"},
                          {T("REEFER"), "REF"},  {T("General"), ""}, {T("GENERAL "), ""},
                          {T(""), ""},           {7.0, ""},          {T("HAZ"), ""}};
    for (const Case& c : cases) {
        SmallSheet sheet;
        sheet.line(4).value("T4", c.commodity);
        const auto code = convert(sheet).filled.value(2, filled::kCommodityCode);
        // Without a code the cell is left unwritten, which reads as nullopt and not as empty text.
        if (*c.code == '\0')
            EXPECT_EQ(code, std::nullopt);
        else
            EXPECT_EQ(code, std::optional<CellValue>(T(c.code)));
    }
}

TEST(HsudConversion, RatesLoseTheirCommasAndStayText) {
    SmallSheet sheet;
    // Commas are removed wherever they stand and the rest is not parsed, so "USD 1,0" becomes "USD
    // 10". If nothing is left, as with ",,", the cell is not written. The five rates go to columns
    // 1 and 5 to 8 of CubicValues; columns 2 to 4 hold the container and the two ports.
    sheet.line(4)
        .text("AD4", "1,250.00")
        .text("AF4", ",,")
        .text("AJ4", "USD 1,0")
        .text("AL4", "")
        .text("AN4", "12.5");
    const HsudConversion out = convert(sheet);
    EXPECT_EQ(out.cubicValues.value(1, 1), std::optional<CellValue>(T("1250.00")));
    EXPECT_EQ(out.cubicValues.value(1, 5), std::nullopt);
    EXPECT_EQ(out.cubicValues.value(1, 6), std::optional<CellValue>(T("USD 10")));
    EXPECT_EQ(out.cubicValues.value(1, 7), std::nullopt);
    EXPECT_EQ(out.cubicValues.value(1, 8), std::optional<CellValue>(T("12.5")));
}

TEST(HsudConversion, TransitTimeAndDatesAsRead) {
    SmallSheet sheet;
    // One line has a number for the transit time and the next has text; each must keep its type.
    // The dates stand once at the top of the sheet and are repeated in the row of every pair.
    sheet.line(4).number("W4", 21).line(5).text("W5", "21 days");
    const HsudConversion out = convert(sheet);
    EXPECT_EQ(out.filled.value(2, filled::kTransitTime), std::optional<CellValue>(21.0));
    EXPECT_EQ(out.filled.value(3, filled::kTransitTime), std::optional<CellValue>(T("21 days")));
    for (const std::size_t row : {2u, 3u}) {
        EXPECT_EQ(out.filled.value(row, filled::kStartDate), std::optional<CellValue>(44256.0));
        EXPECT_EQ(out.filled.value(row, filled::kExpiryDate), std::optional<CellValue>(44377.0));
    }
}

// Written after every line below the heading, so present even when no pair is.
TEST(HsudConversion, LegendFollowsTheFirstLineEvenWithoutPairs) {
    SmallSheet sheet;
    // A lone remark in column A is enough to make row 4 a line below the heading, although its
    // port cells are empty.
    sheet.text("A4", "a remark");
    const HsudConversion out = convert(sheet);
    EXPECT_EQ(out.lineCount, 0);
    EXPECT_EQ(out.filled.lastRow(), 1u);
    test::expectBook(out.cubicValues, test::expectedCubicValues({}, T(""), T("")), "CubicValues");
    EXPECT_EQ(out.polMismatches, 0);  // the blank POL misses, but writes no pair
}

// A line that writes no pair reads none of its rate cells: they may hold anything.
TEST(HsudConversion, LineWithoutPairsReadsNoRateCells) {
    SmallSheet sheet;
    // "Sydney" without a bracket gives no pair. The size "40HC" and the numeric freight would each
    // fail in a line with pairs, so a clean run shows that neither cell was read.
    sheet.text("H4", "Shanghai").text("M4", "Sydney").text("R4", "40HC").number("AD4", 1250);
    const HsudConversion out = convert(sheet);
    EXPECT_EQ(out.lineCount, 0);
    EXPECT_EQ(out.filled.lastRow(), 1u);
}

TEST(HsudConversion, PairCounterRunsOnAcrossLines) {
    SmallSheet sheet;
    // The middle line gives two pairs, so the output row must follow the pairs and not the sheet
    // rows: 1 + 2 + 1 pairs fill Filled rows 2 to 5. Were the counter tied to the line, AUMEL
    // would overwrite a neighbour or leave a gap.
    sheet.line(4).line(5).text("M5", "Sydney, Melbourne (AU)").line(6);
    const HsudConversion out = convert(sheet);
    EXPECT_EQ(out.lineCount, 4);
    const char* dests[] = {"AUSYD", "AUSYD", "AUMEL", "AUSYD"};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(out.filled.value(k + 2, 2), std::optional<CellValue>(T(dests[k]))) << k;
        EXPECT_EQ(out.cubicValues.value(k + 1, 4), std::optional<CellValue>(T(dests[k]))) << k;
    }
    EXPECT_EQ(out.filled.lastRow(), 5u);
}

TEST(HsudConversion, FailuresNameTheCell) {
    struct Case {
        const char* what;
        std::function<void(SmallSheet&)> change;
        const char* message;  // part of what()
    };
    // Each case breaks one thing on the small sheet. The first shows that the port of loading is
    // read and checked even when the empty port of discharge means that no pair follows. The last
    // two put the agreement date label where the sheet has no column to its right, or no row below
    // it, for the dates.
    const Case cases[] = {
        {"number in POL of a line without pairs",
         [](SmallSheet& s) { s.line(4).number("H5", 12).text("M5", ""); },
         "cell H5: expected the port of loading as text, found the number 12.0"},
        {"number in POD", [](SmallSheet& s) { s.line(4).number("M4", 3); },
         "cell M4: expected the port of discharge as text, found the number 3.0"},
        {"size with letters", [](SmallSheet& s) { s.line(4).text("R4", "40HC"); },
         "cell R4: expected the container size as a number or a whole number in digits, found "
         "the text \"40HC\""},
        {"empty size", [](SmallSheet& s) { s.line(4).text("R4", ""); }, "found an empty cell"},
        {"decimal size text", [](SmallSheet& s) { s.line(4).text("R4", "40.0"); }, "cell R4"},
        {"sign only", [](SmallSheet& s) { s.line(4).text("R4", "-"); }, "cell R4"},
        {"freight as a number", [](SmallSheet& s) { s.line(4).number("AD4", 1250); },
         "cell AD4: expected the freight rate as text, found the number 1250.0"},
        {"BAF as a number", [](SmallSheet& s) { s.line(4).number("AF4", 1); }, "cell AF4"},
        {"ECA as a number", [](SmallSheet& s) { s.line(4).number("AJ4", 1); }, "cell AJ4"},
        {"ISPS as a number", [](SmallSheet& s) { s.line(4).number("AL4", 1); }, "cell AL4"},
        {"PAN as a number", [](SmallSheet& s) { s.line(4).number("AN4", 1); }, "cell AN4"},
        {"agreement date in the last column",
         [](SmallSheet& s) { s.line(4).text("A1", "").text("AN1", "Agr. Eff. Date"); },
         "cell AN1: \"Agr. Eff. Date\" stands in the sheet's last column"},
        {"agreement date in the last row",
         [](SmallSheet& s) { s.line(4).text("A5", "Agr. Eff. Date"); },
         "cell A5: \"Agr. Eff. Date\" stands in the sheet's last row"},
    };
    for (const Case& c : cases) {
        SmallSheet sheet;
        c.change(sheet);
        try {
            convert(sheet);
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const ConversionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
            EXPECT_EQ(e.sheet(), "Small");
        }
    }
}

TEST(HsudConversion, MissingLabelsFail) {
    // Labels match by exact text: "pol" in lower case does not count as "POL", nor does the date
    // label with a blank at its end, used in the second sheet.
    const test::SheetCells noPol{
        {"A1", T("Agr. Eff. Date")}, {"B1", 1.0}, {"B2", 2.0}, {"H3", T("pol")}};
    EXPECT_THROW(convertHsud(test::sheetOf(noPol, "Small"), kFixtures.ports()), ConversionError);

    const test::SheetCells noDate{{"H3", T("POL")}, {"A1", T("Agr. Eff. Date ")}};
    EXPECT_THROW(convertHsud(test::sheetOf(noDate, "Small"), kFixtures.ports()), ConversionError);
}

// Every row with the label is read, so an upper one without its date cells
// fails even though a lower one has them.
TEST(HsudConversion, EveryAgreementDateRowNeedsItsDateCells) {
    SmallSheet sheet;
    // Clearing A1 leaves two label rows. The upper one, AN1, has no column to its right, while C2
    // has both its dates in D2 and D3. The failure must name AN1, not be passed over in favour of
    // the complete row.
    sheet.line(4).text("A1", "").text("AN1", "Agr. Eff. Date");
    sheet.text("C2", "Agr. Eff. Date").number("D2", 1).number("D3", 2);
    try {
        convert(sheet);
        ADD_FAILURE() << "no failure";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.cell(), workbook::parseCellName("AN1")) << e.what();
    }
}

// Each pair of a line with an unresolved port is marked and counted.
TEST(HsudConversion, MarkedPortsAreCountedPerPair) {
    SmallSheet sheet;
    // Two entries for each port make 2 x 2 = 4 pairs, with the port of loading as the outer loop:
    // CNSHA with AUSYD, CNSHA with the raw text, then the raw port of loading with both.
    sheet.line(4).text("H4", "Shanghai, Xyz").text("M4", "Sydney, Qqq, Melbourne (AU)");
    const HsudConversion out = convert(sheet);
    // POL: CNSHA, raw; POD: AUSYD, raw.
    EXPECT_EQ(out.lineCount, 4);
    // The counts are 4 and not 2, because one unresolved place marks its port in every pair of the
    // line, the resolved CNSHA and AUSYD included.
    EXPECT_EQ(out.polMismatches, 4);
    EXPECT_EQ(out.podMismatches, 4);
    for (std::size_t k = 0; k < 4; ++k) {
        // The ports stand in columns 1 and 2 of Filled but in 3 and 4 of CubicValues, whose column
        // 1 is the freight rate and must stay unfilled.
        for (const std::size_t col : {1u, 2u})
            EXPECT_EQ(out.filled.fill(k + 2, col), std::optional(kMarkerFill)) << k;
        for (const std::size_t col : {3u, 4u})
            EXPECT_EQ(out.cubicValues.fill(k + 1, col), std::optional(kMarkerFill)) << k;
        EXPECT_EQ(out.cubicValues.fill(k + 1, 1), std::nullopt);
    }
    EXPECT_EQ(out.filled.value(3, 2), std::optional<CellValue>(T("Sydney, Qqq, Melbourne (AU)")));
    EXPECT_EQ(out.filled.value(4, 1), std::optional<CellValue>(T("Shanghai, Xyz(")));
    EXPECT_EQ(out.unresolved, (std::vector<UnresolvedText>{{"Shanghai, Xyz", 4},
                                                           {"Sydney, Qqq, Melbourne (AU)", 4}}));
}

// A sheet narrower than AN fails at its first pair, not before.
TEST(HsudConversion, NarrowSheetFailsAtItsFirstPair) {
    // The furthest cell is R4, so the sheet ends at column R, well before the rate cells.
    test::SheetCells narrow{{"A1", T("Agr. Eff. Date")}, {"B1", 1.0}, {"B2", 2.0}, {"H3", T("POL")},
                            {"H4", T("Shanghai")},       {"R4", 40.0}};
    narrow.push_back({"M4", T("Sydney")});  // no pair
    EXPECT_NO_THROW(convertHsud(test::sheetOf(narrow, "Narrow"), kFixtures.ports()));

    // Replaces the M4 entry, which must therefore stay last in the list. The bracket now makes a
    // pair, so cells beyond column R are read, and the failure is the workbook's CellOutOfRange,
    // not a ConversionError.
    narrow.back() = {"M4", T("Sydney (AU)")};
    EXPECT_THROW(convertHsud(test::sheetOf(narrow, "Narrow"), kFixtures.ports()),
                 workbook::CellOutOfRange);
}

}  // namespace
}  // namespace ratedesk
