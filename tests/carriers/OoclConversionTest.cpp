// The OOCL conversion in memory: on the fixture workbooks, and on small
// workbooks built here for the line rules and the failures.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "carriers/OoclConverter.h"
#include "template/ConversionError.h"
#include "template/PortCodes.h"
#include "tests/carriers/CarrierFixtures.h"
#include "tests/carriers/CellSheets.h"
#include "tests/carriers/FixtureCases.h"
#include "tests/carriers/OoclExpected.h"
#include "workbook/CellRef.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"

namespace ratedesk {
namespace {

using test::OoclPair;
using test::T;
using workbook::CellValue;

const test::CarrierFixtures& kFixtures = test::kOoclFixtures;

OoclConversion convertFixture(const char* name) {
    return convertOocl(kFixtures.open(name), kFixtures.ports());
}

class OoclRealistic : public testing::TestWithParam<const char*> {};

TEST_P(OoclRealistic, WritesEveryPairCellByCellWithItsFills) {
    const OoclConversion out = convertFixture(GetParam());
    const auto pairs = test::realisticOoclPairs();
    test::expectBook(out.filled, test::expectedOoclFilled(pairs), "Filled");
    test::expectBook(out.cubicValues, test::expectedOoclCubicValues(pairs), "CubicValues");
    EXPECT_EQ(out.lineCount, 19);  // 22 pairs
    EXPECT_EQ(out.polMismatches, 9);
    EXPECT_EQ(out.podMismatches, 3);
    EXPECT_EQ(out.unresolved, test::realisticOoclUnresolved());
}

// openpyxl's merged cells, the same sheet saved again by LibreOffice, and the
// lines on a first sheet of another name with "SB Rates" behind it.
INSTANTIATE_TEST_SUITE_P(Fixtures, OoclRealistic,
                         testing::Values("oocl_realistic.xlsx", "oocl_realistic_libreoffice.xlsx",
                                         "oocl_sb_rates_not_first.xlsx"),
                         test::fixtureCaseName);

struct FileFailure {
    const char* name;
    const char* fixture;
    const char* cause;  // part of what()
};

void PrintTo(const FileFailure& c, std::ostream* os) { *os << c.name; }

class OoclFileFailure : public testing::TestWithParam<FileFailure> {};

TEST_P(OoclFileFailure, NamesItsCause) {
    const FileFailure& c = GetParam();
    try {
        convertFixture(c.fixture);
        FAIL() << "no failure";
    } catch (const ConversionError& e) {
        EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OoclFileFailure,
    testing::Values(
        FileFailure{"LegacyXls", "oocl_realistic.xls",
                    "sheet \"SB Rates\": expected an OOXML workbook (.xlsx) for the merged cells "
                    "of \"SB Rates\", found a legacy .xls workbook"},
        FileFailure{"NoOrigin", "oocl_no_origin.xlsx",
                    "sheet \"SB Rates\": no cell holds \"Origin\""},
        FileFailure{"NoEndRow", "oocl_no_end_row.xlsx", "sheet \"SB Rates\": no end row"},
        FileFailure{"NoSbRates", "oocl_no_sb_rates.xlsx",
                    "sheet \"Rates\": expected a sheet named \"SB Rates\""},
        FileFailure{"WideMergedRange", "oocl_wide_merged_range.xlsx",
                    "sheet \"SB Rates\": merged range \"AA5:AB6\": expected a cell of one column "
                    "letter and a row number, found \"AA5\""},
        FileFailure{"OriginSearchPastEnd", "oocl_origin_search_past_end.xlsx",
                    "merged range \"D21:D30\" of \"SB Rates\" reaches below the sheet's last row "
                    "(row 19)"},
        FileFailure{"RangeWithoutOrigin", "oocl_range_without_origin.xlsx",
                    "cell B11: expected an origin: column B is empty and merged range "
                    "\"B10:C10\""},
        FileFailure{"NarrowSheet", "oocl_narrow_sheet.xlsx",
                    "cell I5: expected the validity in column I, but the sheet has only 6 "
                    "columns"}),
    [](const auto& info) { return std::string(info.param.name); });

// A workbook of one sheet, "SB Rates", whose merged ranges are given. The
// heading "Origin" stands in B2 and the end row is row 30 unless a test
// writes over them.
class SmallBook {
  public:
    SmallBook() {
        cells_ = {{"B2", T("Origin")},
                  {"C2", T("Destination")},
                  {"I2", T("Validity")},
                  {"B30", T("Notes:")}};
    }
    SmallBook& set(const char* ref, CellValue value) {
        cells_.emplace_back(ref, std::move(value));
        return *this;
    }
    // A rate line on sheet row `row`: origin (or nothing), destination, rates 1, 2, 3.
    SmallBook& line(int row, std::optional<CellValue> origin, CellValue destination,
                    const char* validity = "1/7/21 - 31/7/21") {
        const std::string r = std::to_string(row);
        if (origin) set(("B" + r).c_str(), *origin);
        set(("C" + r).c_str(), std::move(destination));
        set(("D" + r).c_str(), 1.0).set(("E" + r).c_str(), 2.0).set(("F" + r).c_str(), 3.0);
        return set(("I" + r).c_str(), T(validity));
    }
    SmallBook& merged(std::string range) {
        merged_.push_back(std::move(range));
        return *this;
    }
    SmallBook& legacy() {
        format_ = workbook::WorkbookFormat::Xls;
        return *this;
    }
    // The merged ranges on a second sheet "SB Rates" behind a first sheet "Rates".
    SmallBook& rangesOnSecondSheet() {
        secondSheet_ = true;
        return *this;
    }
    workbook::Workbook build() const {
        std::vector<workbook::Sheet> sheets;
        std::vector<std::vector<std::string>> merged;
        // Later cells replace earlier ones, as the builder does.
        sheets.push_back(test::sheetOf(cells_, secondSheet_ ? "Rates" : "SB Rates"));
        if (secondSheet_) {
            sheets.push_back(test::sheetOf({}, "SB Rates"));
            merged = {{}, merged_};
        } else {
            merged = {merged_};
        }
        return workbook::Workbook(std::move(sheets), workbook::DateSystem::Excel1900,
                                  std::move(merged), format_);
    }

  private:
    test::SheetCells cells_;
    std::vector<std::string> merged_;
    workbook::WorkbookFormat format_ = workbook::WorkbookFormat::Xlsx;
    bool secondSheet_ = false;
};

PortCodeTable smallPorts() {
    return PortCodeTable({T("CNSHA"), T("CNNGB"), T("HKHKG")},
                         {T("SHANGHAI"), T("NINGBO"), T("HONG KONG")});
}

OoclConversion convert(const SmallBook& book) { return convertOocl(book.build(), smallPorts()); }

// The origin of each written pair, in order, from the Filled sheet.
std::vector<CellValue> pairOrigins(const OoclConversion& out) {
    std::vector<CellValue> origins;
    for (std::size_t row = 2; row <= out.filled.lastRow(); row += 3)
        origins.push_back(out.filled.value(row, filled::kOrigin).value_or(T("")));
    return origins;
}

TEST(OoclConversion, NoPairReportsMinusThreeAndWritesHeadingsOnly) {
    const OoclConversion out = convert(SmallBook().line(3, T(" "), T("Adl")));
    EXPECT_EQ(out.lineCount, -3);
    test::expectBook(out.filled, test::expectedOoclFilled({}), "Filled");
    EXPECT_EQ(out.cubicValues.lastRow(), 0u);
    EXPECT_EQ(out.polMismatches + out.podMismatches, 0);
    EXPECT_TRUE(out.unresolved.empty());
}

TEST(OoclConversion, TenPairsReportSeven) {
    const OoclConversion out =
        convert(SmallBook().line(3, T("Shanghai/Ningbo"), T("Akl, Lyt, Npr & Trg(CNS)")));
    EXPECT_EQ(out.lineCount, 7);
    EXPECT_EQ(out.filled.lastRow(), 31u);
    EXPECT_EQ(out.cubicValues.lastRow(), 30u);
}

// Shanghai with both destinations, then Ningbo with both: twelve rows.
TEST(OoclConversion, PairsGoOriginByOriginThenDestinationByDestination) {
    const OoclConversion out = convert(SmallBook().line(3, T("Shanghai;Ningbo"), T("Adl & Fre")));
    const CellValue s = T("CNSHA"), n = T("CNNGB"), a = T("AUADL"), f = T("AUFRE");
    std::vector<OoclPair> pairs;
    for (const auto& [pol, dest] :
         std::initializer_list<std::pair<CellValue, CellValue>>{{s, a}, {s, f}, {n, a}, {n, f}})
        pairs.push_back({pol, dest, {1.0, 2.0, 3.0}, "01-07-2021", "31-07-2021"});
    test::expectBook(out.filled, test::expectedOoclFilled(pairs), "Filled");
    test::expectBook(out.cubicValues, test::expectedOoclCubicValues(pairs), "CubicValues");
    EXPECT_EQ(out.lineCount, 1);
}

// The carried origin starts as one blank: a line before any origin writes
// nothing; an origin, once known, carries on through lines and ranges.
TEST(OoclConversion, CarriedOriginAcrossLines) {
    SmallBook book;
    book.line(3, std::nullopt, T("Adl"))  // nothing known yet
        .line(4, T("Ningbo"), T("Adl"))   // its own origin
        .line(5, std::nullopt, T("Adl"))  // carried
        .set("B6", T("Hong Kong"))        // no rate line (no rates): changes nothing
        .set("C6", T("Adl"))
        .line(7, std::nullopt, T("Adl"))     // still Ningbo
        .line(8, T("Shanghai"), T("Adl"))    // the first row of B8:B9 has its own
        .line(9, T("Hong Kong"), T("Adl"))   // its own, though inside the range
        .line(10, std::nullopt, T("Adl"))    // the row below B9 is answered: Shanghai
        .line(11, T("Hong Kong"), T("Adl"))  // its own
        .line(12, std::nullopt, T("Adl"))    // answered by nothing: carried
        .merged("B8:B9")
        .rangesOnSecondSheet();
    const OoclConversion out = convert(book);
    EXPECT_EQ(pairOrigins(out),
              (std::vector<CellValue>{T("CNNGB"), T("CNNGB"), T("CNNGB"), T("CNSHA"), T("HKHKG"),
                                      T("CNSHA"), T("HKHKG"), T("HKHKG")}));
    EXPECT_EQ(out.lineCount, 5);
}

// The merged ranges of "SB Rates" are read against the first sheet; the
// origin of B3:B5 is found in the first sheet's B3.
TEST(OoclConversion, RangesOfAnotherSheetApplyToTheFirst) {
    SmallBook book;
    book.set("B3", T("Shanghai")).line(4, std::nullopt, T("Adl")).merged("B3:B5");
    book.rangesOnSecondSheet();
    EXPECT_EQ(pairOrigins(convert(book)), std::vector<CellValue>{T("CNSHA")});
}

TEST(OoclConversion, WhichRowsAreRateLines) {
    SmallBook book;
    book.line(3, T("Shanghai"), T("Adl"))
        .line(4, T("Origin"), T("Adl"))  // a heading below the first: skipped
        .line(5, T("Ningbo"), T(""))     // no destination
        .line(6, T("Ningbo"), T("Adl"))  // no 20Gp rate, below
        .set("D6", T(""))
        .line(7, std::nullopt, 5.0)  // carried Shanghai, a number as destination
        .set("B8", T("Remarks"))     // above row 17: no end row yet
        .line(9, T("Hong Kong"), T("Fre"))
        .set("B17", T("end"))              // the end row: column B filled, C and D empty
        .line(18, T("Ningbo"), T("Adl"));  // below the end row
    const OoclConversion out = convert(book);
    EXPECT_EQ(pairOrigins(out), (std::vector<CellValue>{T("CNSHA"), T("CNSHA"), T("HKHKG")}));
    EXPECT_EQ(out.filled.value(5, filled::kDest), std::optional<CellValue>(T("5.0")));
    EXPECT_EQ(out.filled.fill(5, filled::kDest), std::optional(kMarkerFill));
    EXPECT_EQ(out.podMismatches, 3);
    EXPECT_EQ(out.unresolved, (std::vector<UnresolvedText>{{"5.0", 3}}));
}

TEST(OoclConversion, EndRowAtOrAboveTheHeadingLeavesNoLines) {
    SmallBook book;
    book.set("B2", T("")).set("B20", T("Origin")).line(21, T("Shanghai"), T("Adl"));
    book.set("B17", T("end"));
    const OoclConversion out = convert(book);
    EXPECT_EQ(out.lineCount, -3);
    EXPECT_EQ(out.filled.lastRow(), 1u);
}

// An unresolved origin or destination is written raw, marked on each of the
// pair's three rows and counted once per row.
TEST(OoclConversion, UnresolvedEntriesAreMarkedAndCountedPerRow) {
    struct Case {
        const char* what;
        CellValue origin;
        CellValue destination;
        std::vector<CellValue> pols, dests;
        bool polMarked, destMarked;
    };
    const Case cases[] = {
        {"a trailing slash",
         T("Shanghai/"),
         T("Adl & Fre"),
         {T("Shanghai/")},
         {T("AUADL"), T("AUFRE")},
         true,
         false},
        {"a name after a miss",
         T("Xyz/Shanghai"),
         T("Adl"),
         {T("Xyz/Shanghai")},
         {T("AUADL")},
         true,
         false},
        {"a number as origin", 12.0, T("Adl"), {T("12.0")}, {T("AUADL")}, true, false},
        {"a label in lower case", T("Shanghai"), T("adl"), {T("CNSHA")}, {T("adl")}, false, true},
        {"both", T("Xyz"), T("Qqq"), {T("Xyz")}, {T("Qqq")}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OoclConversion out = convert(SmallBook().line(3, c.origin, c.destination));
        std::vector<OoclPair> pairs;
        for (const CellValue& pol : c.pols)
            for (const CellValue& dest : c.dests)
                pairs.push_back({pol,
                                 dest,
                                 {1.0, 2.0, 3.0},
                                 "01-07-2021",
                                 "31-07-2021",
                                 c.polMarked,
                                 c.destMarked});
        test::expectBook(out.filled, test::expectedOoclFilled(pairs), "Filled");
        test::expectBook(out.cubicValues, test::expectedOoclCubicValues(pairs), "CubicValues");
        const long long rows = 3 * static_cast<long long>(pairs.size());
        EXPECT_EQ(out.polMismatches, c.polMarked ? rows : 0);
        EXPECT_EQ(out.podMismatches, c.destMarked ? rows : 0);
        std::vector<UnresolvedText> unresolved;
        if (c.polMarked) unresolved.push_back({std::get<std::string>(c.pols[0]), rows});
        if (c.destMarked) unresolved.push_back({std::get<std::string>(c.dests[0]), rows});
        EXPECT_EQ(out.unresolved, unresolved);
    }
}

// A range's origin held as a number is written in its number text, marked.
TEST(OoclConversion, NumberOriginFromARange) {
    SmallBook book;
    book.set("B3", 7.0).set("D3", T("")).line(4, std::nullopt, T("Adl")).merged("B3:B5");
    const OoclConversion out = convert(book);
    EXPECT_EQ(out.filled.value(2, filled::kOrigin), std::optional<CellValue>(T("7.0")));
    EXPECT_EQ(out.cubicValues.fill(3, 3), std::optional(kMarkerFill));
    EXPECT_EQ(out.polMismatches, 3);
}

// Rates keep their type; an empty rate leaves its cell empty.
TEST(OoclConversion, RatesAsRead) {
    SmallBook book;
    book.line(3, T("Shanghai"), T("Adl"))
        .set("D3", T("USD 1,200"))
        .set("E3", 2200.5)
        .set("F3", T(""));
    const OoclConversion out = convert(book);
    EXPECT_EQ(out.cubicValues.value(1, 1), std::optional<CellValue>(T("USD 1,200")));
    EXPECT_EQ(out.cubicValues.value(2, 1), std::optional<CellValue>(2200.5));
    EXPECT_EQ(out.cubicValues.value(3, 1), std::nullopt);
}

TEST(OoclConversion, FailuresNameTheirCause) {
    struct Case {
        const char* what;
        std::function<void(SmallBook&)> change;
        const char* message;  // part of what()
        std::optional<std::string> cell;
    };
    const Case cases[] = {
        {"no Origin", [](SmallBook& b) { b.set("B2", T("origin")); }, "no cell holds \"Origin\"",
         std::nullopt},
        {"no end row", [](SmallBook& b) { b.set("B30", T("")).set("D30", 1.0); }, "no end row",
         std::nullopt},
        {"the end row above row 17 is no end row",
         [](SmallBook& b) { b.set("B30", T("")).set("D30", 1.0).set("B16", T("end")); },
         "no end row", std::nullopt},
        {"legacy workbook", [](SmallBook& b) { b.legacy(); }, "expected an OOXML workbook",
         std::nullopt},
        {"range without origin",
         [](SmallBook& b) { b.line(4, std::nullopt, T("Adl")).merged("B3:B3"); },
         "expected an origin", "B4"},
        {"range past the sheet's end", [](SmallBook& b) { b.merged("C31:C40"); },
         "reaches below the sheet's last row (row 30)", std::nullopt},
        {"wide range", [](SmallBook& b) { b.merged("B3:B4").merged("AB3:AB4"); }, "found \"AB3\"",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SmallBook book;
        c.change(book);
        try {
            convert(book);
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const ConversionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
            EXPECT_EQ(e.sheet(), "SB Rates") << c.what;
            if (c.cell) {
                EXPECT_EQ(e.cell(), workbook::parseCellName(*c.cell)) << c.what;
            }
        }
    }
}

// Fewer than four columns can hold no end row; fewer than nine fail at the
// first pair, not before.
TEST(OoclConversion, NarrowSheets) {
    const auto book = [](const test::SheetCells& cells) {
        std::vector<workbook::Sheet> sheets;
        sheets.push_back(test::sheetOf(cells, "SB Rates"));
        return workbook::Workbook(std::move(sheets), workbook::DateSystem::Excel1900, {});
    };
    const auto expectCause = [&](const test::SheetCells& cells, const char* cause) {
        try {
            convertOocl(book(cells), smallPorts());
            ADD_FAILURE() << cause << ": no failure";
        } catch (const ConversionError& e) {
            EXPECT_NE(std::string(e.what()).find(cause), std::string::npos) << e.what();
        }
    };
    expectCause({{"B2", T("Origin")}, {"B30", T("end")}, {"C3", T("Adl")}},
                "expected columns A to D, found 3");
    expectCause({{"B2", T("Origin")}, {"B30", T("end")}}, "expected columns A to D, found 2");

    const test::SheetCells withoutPairs{
        {"B2", T("Origin")}, {"C3", T("Adl")}, {"D3", 1.0}, {"B30", T("end")}};
    const OoclConversion out = convertOocl(book(withoutPairs), smallPorts());
    EXPECT_EQ(out.lineCount, -3);

    test::SheetCells withPair = withoutPairs;
    withPair.emplace_back("B3", T("Shanghai"));
    withPair.emplace_back("H3", T("14 days"));
    expectCause(withPair, "cell I3: expected the validity in column I, but the sheet has only 8");
}

}  // namespace
}  // namespace ratedesk
