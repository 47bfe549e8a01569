// Fixtures are made by tests/fixtures/xlsx/make_fixtures.py, one per rule or fault.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dump/SheetDump.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"
#include "workbook/xlsx/Relationships.h"
#include "workbook/xlsx/SharedStrings.h"
#include "workbook/xlsx/WorksheetParser.h"

namespace ratedesk::workbook {
namespace {

using nlohmann::json;

// Only joins the path, so a misspelt name goes unnoticed until the file is opened.
std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(RATEDESK_FIXTURES_DIR) / "xlsx" / name;
}

// The file and the sheet index together also name the test, so a fixture may appear several times
// as long as the index differs.
struct ReadCase {
    const char* file;
    std::size_t sheet;
    const char* expected;  // dumpSheet of that sheet, with cells
};

// Test output shows a case by its fixture, not as bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.file << ", sheet " << c.sheet; }

class XlsxReads : public testing::TestWithParam<ReadCase> {};

// Both sides are compared as JSON values, not as text. Spacing and key order in the expected
// literals do not matter, and 42 equals a dumped 42.0, but the order of rows, cells and merged
// ranges does matter.
TEST_P(XlsxReads, FixtureGivesItsStatedSheetDump) {
    const ReadCase& c = GetParam();
    const Workbook book = openWorkbook(fixture(c.file));
    EXPECT_EQ(dumpSheet(book, c.sheet, true), json::parse(c.expected));
}

// Rows and cols count up to the last cell, and merges do not stretch them: merged_ranges.xlsx has
// its value in B20, so it is 20 by 2 although its merges reach B25 and F2. In
// lower_case_references.xlsx the value 27 sits in the 27th column, AA. Gaps are dumped as empty
// text.
INSTANTIATE_TEST_SUITE_P(
    Rules, XlsxReads,
    testing::Values(
        // s, inlineStr, str, b, e, n, no t; a styled <c> without <v> makes no
        // cell (row 3 holds only one), an empty str / inlineStr is empty text
        // that counts; t="d" with a zone and time-only; s="" and t="".
        ReadCase{"cell_types.xlsx", 0,
                 R"({"name":"Sheet1","rows":2,"cols":8,"merged":[],"cells":[
                   ["shared","inline","formula text",1,0,"#DIV/0!",-0.0015,42],
                   ["","",44197.5,0.25,7,"","",""]]})"},
        // Rich runs joined, phonetic text left out, whitespace kept as stored
        // with or without xml:space, _xHHHH_ decoded (_x005F_ is a literal
        // underscore, surrogate pairs combine), entities.
        ReadCase{"string_items.xlsx", 0,
                 R"({"name":"Sheet1","rows":2,"cols":7,"merged":[],"cells":[
                   ["bold and italic","東京","  no preserve  ","  kept  ","line\r\nbreak",
                    "_x0041_ stays, A is A, 😀","<&>"],
                   ["inline!","","","","","",""]]})"},
        // Rows and cells without r follow the previous one.
        ReadCase{"positions_without_r.xlsx", 0,
                 R"({"name":"Sheet1","rows":5,"cols":3,"merged":[],"cells":[
                   [1,2,""],["","",""],["","",""],["",3,4],[5,"",""]]})"},
        ReadCase{"lower_case_references.xlsx", 0,
                 R"({"name":"Sheet1","rows":1,"cols":27,"merged":[],"cells":[
                   ["","","",4,"","","","","","","","","","","","","","","","","","","","",
                    "","",27]]})"},
        ReadCase{"date1904_true.xlsx", 0,
                 R"({"name":"Sheet1","rows":1,"cols":2,"merged":[],"cells":[[1,5]]})"},
        ReadCase{"merged_ranges.xlsx", 0,
                 R"({"name":"Sheet1","rows":20,"cols":2,"merged":["B20:B25","D1:F2"],"cells":[
                   ["",""],["",""],["",""],["",""],["",""],["",""],["",""],["",""],["",""],
                   ["",""],["",""],["",""],["",""],["",""],["",""],["",""],["",""],["",""],
                   ["",""],["",1]]})"},
        ReadCase{"relationship_targets.xlsx", 1,
                 R"({"name":"Dots","rows":1,"cols":1,"merged":[],"cells":[[1]]})"},
        ReadCase{"relationship_targets.xlsx", 2,
                 R"({"name":"Backslash","rows":1,"cols":1,"merged":[],"cells":[[1]]})"},
        ReadCase{"workbook_at_package_root.xlsx", 0,
                 R"({"name":"Root","rows":1,"cols":1,"merged":[],"cells":[[1]]})"},
        ReadCase{"no_package_relationships.xlsx", 0,
                 R"({"name":"Sheet1","rows":1,"cols":1,"merged":[],"cells":[[1]]})"},
        // Strict namespaces under an x: prefix, date1904="1".
        ReadCase{
            "strict_prefixed.xlsx", 0,
            R"({"name":"Strict","rows":1,"cols":2,"merged":["A1:B1"],"cells":[["strict",2]]})"},
        ReadCase{"chartsheet_listed.xlsx", 1,
                 R"({"name":"Chart1","rows":0,"cols":0,"merged":[],"cells":[]})"},
        // The relationship says sharedStrings.xml, the member is SharedStrings.xml:
        // part names compare without case.
        ReadCase{"part_name_case.xlsx", 0,
                 R"({"name":"Sheet1","rows":1,"cols":1,"merged":[],"cells":[["found"]]})"},
        ReadCase{"utf16_sheet.xlsx", 0,
                 R"({"name":"Sheet1","rows":1,"cols":1,"merged":[],"cells":[["über"]]})"},
        // Rows and cells out of order; A1 given twice, the later one wins.
        ReadCase{"duplicate_cells_later_wins.xlsx", 0,
                 R"({"name":"Sheet1","rows":3,"cols":3,"merged":[],"cells":[
                   [11,"",""],["","",""],[1,"",3]]})"}),
    [](const testing::TestParamInfo<ReadCase>& info) {
        std::string name = info.param.file;
        // GoogleTest accepts only letters, digits and underscores here, and names must be unique.
        // The extension is therefore cut off and the index added: relationship_targets.xlsx gives
        // relationship_targets_1 and relationship_targets_2.
        name = name.substr(0, name.find('.')) + "_" + std::to_string(info.param.sheet);
        return name;
    });

// A chart sheet takes its place in the list like any other, so the index of a sheet counts it too:
// Chart1 is sheet 1, the index its read case uses.
TEST(XlsxWorkbook, HeaderListsEverySheetAndTheDateSystem) {
    const Workbook chart = openWorkbook(fixture("chartsheet_listed.xlsx"));
    EXPECT_EQ(chart.sheetNames(), (std::vector<std::string>{"Data", "Chart1"}));
    EXPECT_EQ(openWorkbook(fixture("date1904_true.xlsx")).dateSystem(), DateSystem::Excel1904);
    EXPECT_EQ(openWorkbook(fixture("strict_prefixed.xlsx")).dateSystem(), DateSystem::Excel1904);
    EXPECT_EQ(openWorkbook(fixture("cell_types.xlsx")).dateSystem(), DateSystem::Excel1900);
    EXPECT_EQ(openWorkbook(fixture("merged_ranges.xlsx")).mergedRanges("Sheet1"),
              (std::vector<std::string>{"B20:B25", "D1:F2"}));
}

// Cell indexes start at 0, so the corner of a grid of 1048576 rows by 16384 columns is (1048575,
// 16383). A position never filled reads as empty text.
TEST(XlsxWorkbook, LastCellOfTheGridMakesASparseSheet) {
    const Workbook book = openWorkbook(fixture("cell_at_last_position.xlsx"));
    const Sheet& sheet = book.sheet(0);
    EXPECT_EQ(sheet.rows(), 1048576u);
    EXPECT_EQ(sheet.cols(), 16384u);
    EXPECT_EQ(sheet.cell(1048575, 16383), CellValue(7.0));
    EXPECT_EQ(sheet.cell(0, 0), CellValue(std::string()));
    // The grid spans 2^20 * 2^14 = 2^34 positions, so storage proportional to its area could not
    // stay below 8 MiB. This bound fails if the store ever becomes dense.
    EXPECT_LT(sheet.storeBytes(), 8u * 1024 * 1024);
}

// One value for each exception type that the rejection test catches.
enum class Kind { Damaged, NotWorkbook };

// The message is matched as a substring, so a case can pin the telling part and leave out the
// rest. Kind defaults to Damaged; a fixture that is no workbook at all must say so.
struct FaultCase {
    const char* file;
    const char* message;  // part of what()
    Kind kind = Kind::Damaged;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.file << (c.kind == Kind::Damaged ? ": damaged, " : ": not a workbook, ") << '"'
        << c.message << '"';
}

class XlsxRejects : public testing::TestWithParam<FaultCase> {};

// A case passes only if opening throws the exception type it states and the text contains its
// message. An exception of another type leaves the try block and is reported by GoogleTest as a
// failure.
TEST_P(XlsxRejects, WithAClearError) {
    const FaultCase& c = GetParam();
    // Shared by both handlers, each of which passes the kind it caught. Both checks are EXPECTs,
    // so a wrong kind does not hide a wrong message.
    const auto refused = [&](Kind kind, const WorkbookError& e) {
        EXPECT_EQ(c.kind, kind) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    };
    try {
        openWorkbook(fixture(c.file));
        FAIL() << "read without error";
    } catch (const DamagedWorkbook& e) {
        refused(Kind::Damaged, e);
    } catch (const NotAWorkbook& e) {
        refused(Kind::NotWorkbook, e);
    }
}

// The messages pin the place as well as the fault. "shared string 1 of 1" is the first index past
// the end, since indexes start at 0. 1e400 is refused because it exceeds the range of a double,
// and " 12 " because spaces around a number are not trimmed.
const FaultCase kFaults[] = {
    {"doctype_in_shared_strings.xlsx",
     "xl/sharedStrings.xml: this reader refuses XML with a DOCTYPE"},
    {"deep_nesting.xlsx", "nests XML elements deeper than 256"},
    {"shared_string_index_out_of_range.xlsx",
     "sheet \"Sheet1\": cell B1 names shared string 1 of 1"},
    {"shared_string_index_negative.xlsx", "cell C1 names shared string \"-1\""},
    {"number_garbage_letters.xlsx",
     "sheet \"Sheet1\": cell B1 holds \"abc\", which is not a number"},
    {"number_garbage_overflow.xlsx", "cell B1 holds \"1e400\""},
    {"number_garbage_nan.xlsx", "cell B1 holds \"NaN\""},
    {"number_garbage_spaces.xlsx", "cell B1 holds \" 12 \""},
    {"number_garbage_hex.xlsx", "cell B1 holds \"0x10\""},
    {"boolean_garbage.xlsx", "which is not a boolean"},
    {"date_garbage.xlsx", "which is not an ISO 8601 date"},
    {"unknown_cell_type.xlsx", "unknown type \"x\""},
    {"row_zero.xlsx", "row number \"0\""},
    {"column_beyond_xfd.xlsx", "beyond the sheet limits"},
    {"row_beyond_limit.xlsx", "beyond the sheet limits"},
    {"bad_cell_reference.xlsx", "\"1A\" is not a cell reference"},
    {"missing_relationship.xlsx", "names relationship \"rId99\""},
    {"missing_sheet_part.xlsx", "xl/worksheets/sheet1.xml of sheet \"Sheet1\" is missing"},
    {"missing_shared_strings_part.xlsx", "shared strings part xl/sharedStrings.xml is missing"},
    {"relationship_path_traversal.xlsx", "points outside the package"},
    {"sheets_sharing_a_part.xlsx",
     "sheets \"First\" and \"Second\" name one part, xl/worksheets/Sheet1.xml"},
    {"malformed_sheet_xml.xlsx", "xl/worksheets/sheet1.xml is not well-formed XML"},
    {"bad_utf8_shared_string.xlsx", "xl/sharedStrings.xml is not well-formed XML"},
    {"duplicate_zip_member.xlsx", "two members"},
    {"member_runs_past_the_end.xlsx",
     "member xl/worksheets/sheet1.xml runs past the end of the file"},
    {"crc_mismatch.xlsx", "fails its CRC check"},
    {"encrypted_member_flag.xlsx", "encrypted inside the zip"},
    {"unsupported_compression_method.xlsx", "compression method"},
    {"inflates_past_stated_size.xlsx", "inflates past the size its zip headers state"},
    {"not_ooxml.xlsx", "holds no workbook", Kind::NotWorkbook},
    {"empty_zip.xlsx", "holds no workbook", Kind::NotWorkbook},
};

INSTANTIATE_TEST_SUITE_P(Faults, XlsxRejects, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             // The name is the file stem alone, so a fixture can be listed only
                             // once in kFaults; a second entry would give a duplicate test name.
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// Cuts one good package at several lengths. The last two cuts lose only the tail, where a zip
// keeps the record that leads to its directory, so nearly whole files must be refused too. Either
// kind of WorkbookError passes.
TEST(XlsxContainer, TruncatedPackagesAreDamaged) {
    std::string bytes;
    {
        // Binary mode keeps the bytes as stored on platforms that translate line ends.
        std::ifstream in(fixture("cell_types.xlsx"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const std::size_t keep :
         {std::size_t{4}, std::size_t{30}, bytes.size() / 2, bytes.size() - 10, bytes.size() - 1}) {
        EXPECT_THROW(openWorkbookFromMemory(std::string_view(bytes).substr(0, keep)), WorkbookError)
            << keep;
    }
}

// A relative target starts in the folder of its source, one with a leading slash at the package
// root. For "./a/../worksheets//sheet1.xml" under xl, the dot and the empty segment drop out and
// ".." removes "a". Climbing above the root gives nullopt: from xl the first ".." reaches the root
// and the second leaves it, while from the package itself, the empty source, one is enough.
TEST(XlsxRelationshipTarget, ResolvesAgainstTheOwningPart) {
    using xlsx::resolveTarget;
    const struct {
        const char* source;
        const char* target;
        std::optional<std::string> expected;
    } cases[] = {
        {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "./a/../worksheets//sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "..\\data\\one.xml", "data/one.xml"},
        {"xl/workbook.xml", "worksheets/sheet%201.xml", "xl/worksheets/sheet 1.xml"},
        {"", "xl/workbook.xml", "xl/workbook.xml"},
        {"book.xml", "data/one.xml", "data/one.xml"},
        {"xl/workbook.xml", "../../etc/passwd", std::nullopt},
        {"", "../xl/workbook.xml", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveTarget(c.source, c.target), c.expected) << c.source << " + " << c.target;
    // The relationships part lies in a _rels folder beside its source, with .rels added to the
    // name; the empty source gives the package's own.
    EXPECT_EQ(xlsx::relationshipsPartOf("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
    EXPECT_EQ(xlsx::relationshipsPartOf(""), "_rels/.rels");
}

// An escape needs exactly four hex digits, in either case, and the closing underscore; otherwise
// the text stays as it is. Decoded output is not scanned again: in "_x005F_x0041_" the first
// escape yields "_", and the remaining "x0041_" is plain text. The surrogates D83D and DE00 join
// into one four-byte UTF-8 character, while a lone D83D becomes U+FFFD.
TEST(XlsxEscapes, DecodeLikeExcel) {
    const struct {
        const char* stored;
        const char* text;
    } cases[] = {
        {"a_x000D__x000A_b", "a\r\nb"},
        {"_x005F_x0041_", "_x0041_"},
        {"_x005f_", "_"},
        {"_x004_", "_x004_"},
        {"_xZZZZ_", "_xZZZZ_"},
        {"_x0041", "_x0041"},
        {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},
        {"_xD83D_x", "\xEF\xBF\xBDx"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        // decodeEscapes edits its argument in place, so it works on a copy.
        std::string text = c.stored;
        xlsx::decodeEscapes(text);
        EXPECT_EQ(text, c.text) << c.stored;
    }
}

// Serials count real days from 1899-12-30, without the 29 February 1900 that Excel pretends
// existed: 1900-02-27 is 59 and 1900-03-01 is 61. The time is a fraction of a day, so 10:10:10
// gives (36000 + 600 + 10) / 86400. A zone is accepted but not applied: 12:00+02:00 stays at .5.
TEST(XlsxIsoDates, BecomeSerialsFromThePlainEpoch) {
    const struct {
        const char* text;
        DateSystem system;
        std::optional<double> serial;
    } cases[] = {
        {"2021-01-01", DateSystem::Excel1900, 44197.0},
        {"2021-01-01T10:10:10", DateSystem::Excel1900, 44197.0 + 36610.0 / 86400},
        {"2014-02-14T08:27:48.765Z", DateSystem::Excel1900, 41684.0 + 30468.765 / 86400},
        {"2021-01-01T12:00:00+02:00", DateSystem::Excel1900, 44197.5},
        {"10:10:10", DateSystem::Excel1900, 36610.0 / 86400},
        {"1899-12-30", DateSystem::Excel1900, 0.0},
        {"1900-02-27", DateSystem::Excel1900, 59.0},
        {"1900-03-01", DateSystem::Excel1900, 61.0},
        {"1904-01-02", DateSystem::Excel1904, 1.0},
        {"2021-02-29", DateSystem::Excel1900, std::nullopt},
        {"2021-13-01", DateSystem::Excel1900, std::nullopt},
        {"2021-1-1", DateSystem::Excel1900, std::nullopt},
        {"2021-01-01T25:00", DateSystem::Excel1900, std::nullopt},
        {"2021-01-01 junk", DateSystem::Excel1900, std::nullopt},
        {"", DateSystem::Excel1900, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto serial = xlsx::serialFromIsoText(c.text, c.system);
        // An ASSERT, because the code below dereferences both optionals; it ends the test at the
        // first row that disagrees. Rows where both are empty skip the comparison.
        ASSERT_EQ(serial.has_value(), c.serial.has_value()) << c.text;
        if (serial) {
            EXPECT_NEAR(*serial, *c.serial, 1e-9) << c.text;
        }
    }
}

}  // namespace
}  // namespace ratedesk::workbook
