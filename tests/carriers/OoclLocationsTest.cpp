#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "carriers/OoclLocations.h"
#include "template/ConversionError.h"
#include "template/PortCodes.h"
#include "tests/carriers/CellSheets.h"
#include "tests/carriers/ExpectedBook.h"
#include "workbook/CellRef.h"

namespace ratedesk {
namespace {

using test::T;
using workbook::CellValue;
using Codes = std::vector<CellValue>;

// Names in the whole-text form, as the users keep them for OOCL origins.
PortCodeTable table(bool withEmptyName = false) {
    std::vector<CellValue> codes{T("Code"),  T("CNSHA"), T("CNNGB"), T("CNSHX"),
                                 T("CNXMN"), T("CNTAO"), T("KRPUS"), 4711.0,
                                 T(""),      T("CAXSJ"), T("TWKHH")};
    std::vector<CellValue> names{T("Port Name"), T("SHANGHAI"),       T("NINGBO"), T("SHANGHAI"),
                                 T("Xiamen"),    T("QINGDAO, CHINA"), T(" BUSAN"), T("NUMBERPORT"),
                                 T("NOCODE"),    T("ST_JOHN[`^\\]"),  1234.0};
    if (withEmptyName) {
        codes.push_back(T("BLANK"));
        names.push_back(T(""));
    }
    return PortCodeTable(std::move(codes), std::move(names));
}

TEST(OoclOrigins, CharacterRulesAndLookups) {
    struct Case {
        const char* text;
        std::optional<Codes> codes;  // nothing: a name missed
    };
    const Case cases[] = {
        {"Shanghai", Codes{T("CNSHA")}},
        {"shanghai", Codes{T("CNSHA")}},  // upper-cased before the lookup
        {"SHANGHAI", Codes{T("CNSHA")}},  // the topmost row wins over CNSHX
        {"  Shanghai  ", Codes{T("CNSHA")}},
        // "/" and ";" separate names
        {"Shanghai/Ningbo", Codes{T("CNSHA"), T("CNNGB")}},
        {"Shanghai;Ningbo", Codes{T("CNSHA"), T("CNNGB")}},
        {"Shanghai / Ningbo ", Codes{T("CNSHA"), T("CNNGB")}},
        {"Shanghai / ", Codes{T("CNSHA")}},  // a last name of one blank is not looked up
        // "(" and every other character below "A" end the text
        {"Shanghai (CN)", Codes{T("CNSHA")}},
        {"Shanghai 2", Codes{T("CNSHA")}},
        {"Shanghai-Ningbo", Codes{T("CNSHA")}},
        {"Shanghai)Ningbo", Codes{T("CNSHA")}},
        {"Shanghai.Ningbo", Codes{T("CNSHA")}},
        {"Shanghai&Ningbo", Codes{T("CNSHA")}},
        {"Shanghai:Ningbo", Codes{T("CNSHA")}},
        {"Shanghai'Ningbo", Codes{T("CNSHA")}},
        {"Shanghai\tNingbo", Codes{T("CNSHA")}},
        {"Shanghai\nNingbo", Codes{T("CNSHA")}},
        {"Ningbo 2 Xyz", Codes{T("CNNGB")}},  // nothing after the stop is looked at
        {"Shanghai/Ningbo (CN)/Xyz", Codes{T("CNSHA"), T("CNNGB")}},
        // a comma is part of the name
        {"Qingdao, China", Codes{T("CNTAO")}},
        {"Qingdao, China (CN)", Codes{T("CNTAO")}},
        {"Qingdao,  China", std::nullopt},
        // characters above "z" pass without effect, the last one still ends the name
        {"Shang{h}ai", Codes{T("CNSHA")}},
        {"Shanghai\xE2\x84\xA2", Codes{T("CNSHA")}},  // a trade mark sign
        {"Ningbo\xEF\xBC\x88"
         "CN\xEF\xBC\x89",
         std::nullopt},                        // full-width parentheses do not stop: "NINGBOCN"
        {"St_John[`^\\]", Codes{T("CAXSJ")}},  // the six characters between Z and a
        // codes as read
        {"Numberport", Codes{4711.0}},
        {"Nocode", Codes{T("")}},
        {"Port Name", std::nullopt},  // the heading row is an entry, but not in upper case
        // misses: the whole parse fails, codes found before are dropped
        {"Xiamen", std::nullopt},  // only upper-case table names can match
        {"Busan", std::nullopt},   // the table's blank stays
        {"Xyz/Shanghai", std::nullopt},
        {"Shanghai/Xyz", std::nullopt},
        {"Shanghai/", std::nullopt},  // then the empty name
        {"Shanghai;", std::nullopt},
        {"(Shanghai)", std::nullopt},  // the empty name before "("
        {"  ", std::nullopt},          // two blanks trim to the empty name
        {"1234", std::nullopt},        // a name held as a number never matches
        // nothing to look up
        {" ", Codes{}},
        {"", Codes{}},
    };
    const PortCodeTable ports = table();
    for (const Case& c : cases)
        EXPECT_EQ(origins(c.text, ports), c.codes) << "\"" << c.text << "\"";
}

TEST(OoclOrigins, AnEmptyNameInTheTableResolvesEmptyNames) {
    const PortCodeTable ports = table(/*withEmptyName=*/true);
    EXPECT_EQ(origins("Shanghai/", ports), (Codes{T("CNSHA"), T("BLANK")}));
    EXPECT_EQ(origins("(", ports), Codes{T("BLANK")});
    EXPECT_EQ(origins("  ", ports), Codes{T("BLANK")});
    EXPECT_EQ(origins(" ", ports), Codes{});
}

TEST(OoclOrigins, AnEmptyTableMissesEveryName) {
    const PortCodeTable empty;
    EXPECT_EQ(origins("Shanghai", empty), std::nullopt);
    EXPECT_EQ(origins(" ", empty), Codes{});
}

TEST(OoclDestinations, ExactLabelsOnly) {
    using Labels = std::vector<std::string_view>;
    const Labels nzFour{"NZAKL", "NZLYT", "NZNPR", "NZTRG"};
    const Labels nzFive{"NZAKL", "NZLYT", "NZNPR", "NZWLG", "NZTRG"};
    struct Case {
        workbook::CellView value;
        std::optional<Labels> codes;
    };
    const Case cases[] = {
        {"Akl, Lyt, Npr & Trg\xEF\xBC\x88"
         "CNS\xEF\xBC\x89",
         nzFour},
        {"Bne, Syd & Melb", Labels{"AUEC"}},
        {"Adl & Fre", Labels{"AUADL", "AUFRE"}},
        {"Bne, Syd, Melb, Adl & Fre", Labels{"AU"}},
        {"Akl, Lyt, Npr & Trg(CNS)", nzFive},  // ASCII parentheses: Wellington too
        {"Wel", Labels{"NZWLG"}},
        {"Akl, Lyt, Npr, Wel & Trg", nzFour},  // names Wel, gives no NZWLG
        {"Bne, Syd, Melb, Ade & Fre", Labels{"AU"}},
        {"Akl, Lyt, Npr & Trg", nzFour},
        {"Akl, Lyt, Npr & Trg\xEF\xBC\x88"
         "NZS\xEF\xBC\x89",
         nzFour},
        {"Adl", Labels{"AUADL"}},
        {"Fre", Labels{"AUFRE"}},
        {" Fre", Labels{"AUFRE"}},
        {"Adl ", Labels{"AUADL"}},
        // no label equals these
        {"adl", std::nullopt},
        {"ADL", std::nullopt},
        {"Adl  ", std::nullopt},
        {" Adl", std::nullopt},
        {"Fre ", std::nullopt},
        {"Akl, Lyt, Npr & Trg (CNS)", std::nullopt},
        {"Akl, Lyt, Npr & Trg(NZS)", std::nullopt},  // only the full-width form is listed
        {"", std::nullopt},
        {5.0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto codes = destinations(c.value);
        const std::string label = std::holds_alternative<double>(c.value)
                                      ? "a number"
                                      : std::string(std::get<std::string_view>(c.value));
        ASSERT_EQ(codes.has_value(), c.codes.has_value()) << "\"" << label << "\"";
        if (codes) {
            EXPECT_EQ(Labels(codes->begin(), codes->end()), *c.codes) << label;
        }
    }
}

TEST(OoclDate, DayMonthTwoDigitYearTwice) {
    struct Case {
        const char* text;
        const char* start;
        std::optional<const char*> expiry;  // nothing: the whole text is the start
    };
    const Case cases[] = {
        {"1/7/21 - 31/7/21", "01-07-2021", "31-07-2021"},
        {"1/7/69 - 1/7/68", "01-07-1969", "01-07-2068"},
        {"31/12/99-1/1/00", "31-12-1999", "01-01-2000"},
        {"29/2/24 - 1/3/24", "29-02-2024", "01-03-2024"},
        {"29/2/00 - 1/3/00", "29-02-2000", "01-03-2000"},
        {"1/7/21 - 31/7/21 - 5/8/21", "01-07-2021", "31-07-2021"},    // later parts ignored
        {"\t1/7/21\xC2\xA0-\n31/7/21 ", "01-07-2021", "31-07-2021"},  // white space trimmed
        // anything else: the text whole, no expiry
        {"01/07/2021 - 31/07/2021", "01/07/2021 - 31/07/2021", std::nullopt},
        {"31/2/21 - 1/3/21", "31/2/21 - 1/3/21", std::nullopt},
        {"29/2/21 - 1/3/21", "29/2/21 - 1/3/21", std::nullopt},
        {"1/13/21 - 1/1/22", "1/13/21 - 1/1/22", std::nullopt},
        {"0/7/21 - 1/8/21", "0/7/21 - 1/8/21", std::nullopt},
        {"001/7/21 - 1/8/21", "001/7/21 - 1/8/21", std::nullopt},
        {"1/7/2 - 1/8/21", "1/7/2 - 1/8/21", std::nullopt},
        {"1.7.21 - 1.8.21", "1.7.21 - 1.8.21", std::nullopt},
        {"1/7/21x - 1/8/21", "1/7/21x - 1/8/21", std::nullopt},
        {"1 /7/21 - 1/8/21", "1 /7/21 - 1/8/21", std::nullopt},
        {"+1/7/21 - 1/8/21", "+1/7/21 - 1/8/21", std::nullopt},
        {"1/7/21 -", "1/7/21 -", std::nullopt},
        {"1/7/21 \xE2\x80\x93 31/7/21", "1/7/21 \xE2\x80\x93 31/7/21", std::nullopt},  // en dash
        {"1/7/21", "1/7/21", std::nullopt},
        {"44378.0", "44378.0", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const Validity expected{c.start,
                                c.expiry ? std::optional<std::string>(*c.expiry) : std::nullopt};
        EXPECT_EQ(date(c.text), expected) << "\"" << c.text << "\"";
    }
}

TEST(OoclCheckRange, AnswersEveryRowOfARangeButItsFirstAndTheRowBelow) {
    const std::vector<OriginRange> ranges{
        {"B5:B7", 5, 7, T("Shanghai"), true},
        {"B10:B11", 10, 11, 7.0, true},
        {"B20:C20", 20, 20, std::nullopt, true},
        {"B11:B12", 11, 12, T("Listed later"), true},  // shares row 11 with the one above
    };
    struct Case {
        std::size_t row;  // 0-based
        std::optional<CellValue> origin;
    };
    const Case cases[] = {
        {0, std::nullopt},       {3, std::nullopt},  {4, std::nullopt},  // sheet row 5
        {5, T("Shanghai")},      {7, T("Shanghai")}, {8, std::nullopt},
        {9, std::nullopt},       {10, 7.0},          {11, 7.0},  // the first listed wins
        {12, T("Listed later")}, {13, std::nullopt}, {19, std::nullopt},
        {21, std::nullopt},
    };
    const OriginRangeIndex index(ranges, 30);
    for (const Case& c : cases) {
        EXPECT_EQ(checkRange(c.row, ranges, "Rates"), c.origin) << c.row;
        EXPECT_EQ(checkRange(c.row, index, "Rates"), c.origin) << "index, row " << c.row;
    }
    EXPECT_EQ(checkRange(5, {}, "Rates"), std::nullopt);
    EXPECT_EQ(checkRange(5, OriginRangeIndex({}, 30), "Rates"), std::nullopt);
}

// The index against the plain scan over ranges that overlap, nest, repeat,
// reach past the sheet and lie beyond it.
TEST(OoclCheckRange, TheIndexAnswersAsThePlainScan) {
    std::mt19937 random(20261219);
    for (int round = 0; round < 200; ++round) {
        const std::size_t rows = random() % 60;
        std::vector<OriginRange> ranges(random() % 12);
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const std::size_t first = random() % 70;
            ranges[i] = {"B" + std::to_string(first), first, first + random() % 15,
                         CellValue(std::string("origin ") + std::to_string(i)), true};
        }
        const OriginRangeIndex index(ranges, rows);
        for (std::size_t row = 0; row < rows; ++row) {
            const OriginRange* plain = nullptr;
            for (const OriginRange& range : ranges)
                if (row >= range.firstRow && row <= range.lastRow) {
                    plain = &range;
                    break;
                }
            ASSERT_EQ(index.answering(row), plain) << "round " << round << ", row " << row;
        }
        EXPECT_EQ(index.answering(rows), nullptr);
    }
}

TEST(OoclCheckRange, ARangeWithoutOriginFailsTheRowItAnswers) {
    const std::vector<OriginRange> ranges{{"B20:C20", 20, 20, std::nullopt, true}};
    const OriginRangeIndex index(ranges, 30);
    const std::function<void()> lookups[] = {[&] { checkRange(20, ranges, "Rates"); },
                                             [&] { checkRange(20, index, "Rates"); }};
    for (const auto& lookup : lookups) {
        try {
            lookup();
            ADD_FAILURE() << "no failure";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.sheet(), "Rates");
            EXPECT_EQ(e.cell(), workbook::parseCellName("B21"));
            EXPECT_NE(std::string(e.what()).find("merged range \"B20:C20\""), std::string::npos)
                << e.what();
        }
    }
}

// Rows 1 to 8; column B holds "Shanghai" in row 3 and the number 12 in row 6.
workbook::Sheet rateSheet() {
    return test::sheetOf({{"B3", T("Shanghai")}, {"B6", 12.0}, {"A8", T("end")}, {"D1", T("x")}});
}

TEST(OoclMergedRanges, RowNumbersAndTheOriginOfEachRange) {
    struct Case {
        const char* reference;
        std::size_t first, last;
        std::optional<CellValue> origin;
        bool columnB;
    };
    const Case cases[] = {
        {"B3:B5", 3, 5, T("Shanghai"), true},
        {"B2:B5", 2, 5, T("Shanghai"), true},   // top down from the first row
        {"B4:B8", 4, 8, 12.0, true},            // a number is an origin too
        {"B3:B3", 3, 3, std::nullopt, true},    // one row: its last row is not examined
        {"B4:B6", 4, 6, std::nullopt, true},    // nor here, where it holds 12
        {"C1:E4", 1, 4, T("Shanghai"), false},  // column B is searched whatever the column
        {"A1:I1", 1, 1, std::nullopt, false},
        {"B9:B3", 9, 3, std::nullopt, true},
    };
    const workbook::Sheet sheet = rateSheet();
    for (const Case& c : cases) {
        const OriginRange range = readMergedRange(sheet, "SB Rates", c.reference);
        EXPECT_EQ(range.reference, c.reference);
        EXPECT_EQ(range.firstRow, c.first) << c.reference;
        EXPECT_EQ(range.lastRow, c.last) << c.reference;
        EXPECT_EQ(range.originText, c.origin) << c.reference;
        EXPECT_EQ(range.startsInColumnB, c.columnB) << c.reference;
    }
}

TEST(OoclMergedRanges, UnreadableRangesFail) {
    struct Case {
        const char* reference;
        const char* sheet;    // the sheet the failure names
        const char* message;  // part of what()
    };
    const Case cases[] = {
        {"AA5:AB6", "SB Rates",
         "merged range \"AA5:AB6\": expected a cell of one column letter "
         "and a row number, found \"AA5\""},
        {"B5:AB6", "SB Rates", "found \"AB6\""},
        {"BA3:BA5", "SB Rates", "found \"BA3\""},
        {"B0:B3", "SB Rates", "found \"B0\""},
        {"B5", "SB Rates", "merged range \"B5\": expected a first cell, a colon and a last cell"},
        {"", "SB Rates", "expected a first cell, a colon and a last cell"},
        // only empty column B cells until the search passes the sheet's last row
        {"B7:B12", "Rates",
         "merged range \"B7:B12\" of \"SB Rates\" reaches below the sheet's "
         "last row (row 8)"},
        {"D9:D9", nullptr, nullptr},  // nothing searched: no failure
    };
    const workbook::Sheet sheet = rateSheet();
    for (const Case& c : cases) {
        if (c.message == nullptr) {
            EXPECT_NO_THROW(readMergedRange(sheet, "SB Rates", c.reference)) << c.reference;
            continue;
        }
        try {
            readMergedRange(sheet, "SB Rates", c.reference);
            ADD_FAILURE() << c.reference << ": no failure";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.sheet(), c.sheet) << c.reference;
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.reference << ": " << e.what();
        }
    }
}

TEST(OoclMergedRanges, OnlyColumnBRangesAreKeptButAllAreRead) {
    const workbook::Sheet sheet = rateSheet();
    const auto kept =
        originRanges(sheet, "SB Rates", {"A1:I1", "B4:B8", "C1:E4", "B3:B5", "B1:B2"});
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].reference, "B4:B8");
    EXPECT_EQ(kept[1].reference, "B3:B5");
    EXPECT_EQ(kept[2].reference, "B1:B2");
    EXPECT_EQ(kept[2].originText, std::nullopt);
    // A range of another column that cannot be read still fails the whole list.
    EXPECT_THROW(originRanges(sheet, "SB Rates", {"B3:B5", "AA1:AB2"}), ConversionError);
    EXPECT_THROW(originRanges(sheet, "SB Rates", {"B3:B5", "C7:C12"}), ConversionError);
}

}  // namespace
}  // namespace ratedesk
