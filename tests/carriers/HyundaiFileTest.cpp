// The conversion on real workbooks, and its outputs written and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "carriers/HyundaiConverter.h"
#include "output/Saving.h"
#include "template/ConversionError.h"
#include "template/OutputNames.h"
#include "template/RateTemplate.h"
#include "tests/carriers/ExpectedBook.h"
#include "tests/carriers/FixtureCases.h"
#include "tests/support/TempFolder.h"
#include "workbook/CellRef.h"
#include "workbook/Workbook.h"

namespace ratedesk {
namespace {

using test::T;
using workbook::CellValue;

// RATEDESK_FIXTURES_DIR has to be defined by the build as a string literal; without it this does
// not compile.
const std::filesystem::path kFixtures = std::filesystem::path(RATEDESK_FIXTURES_DIR) / "hyundai";

// One input line and what becomes of it. The port is expected in CubicValues and the origin in
// Filled, and they can differ: CNSHA gives CNSGH, while lower-case cnsha stays as it is. CellValue
// keeps text and numbers apart, so transit T("9") does not match 9.0.
struct Line {
    CellValue port;
    CellValue origin;
    const char* via;
    std::array<CellValue, 3> rates;
    CellValue transit;
};

// What tests/fixtures/hyundai/make_fixtures.py puts in rows 9 to 14 (CNXMN,
// without rates, is skipped).
const std::vector<Line> kFixtureLines{
    {T("CNSHA"), T("CNSGH"), "BUSAN", {1150.0, 2100.0, 2150.0}, 21.0},
    {T("CNTAO"), T("CNQDG"), "KAOHSIUNG", {1250.0, 2300.0, 2350.0}, 24.0},
    {T("KRPUS"), T("KRPUS"), "DIRECT", {980.5, 1800.0, 1850.0}, 15.0},
    {T("JPTYO"), T("JPTYO"), "BUSAN", {1400.0, 2600.0, 2650.0}, T("9")},
    {T("cnsha"), T("cnsha"), "KWANGYANG", {1160.0, 2110.0, 2160.0}, T("25")},
};

// Each input line gives three rows in both outputs, one per container type. The same expectations
// hold for every workbook of the parameterised test, whatever its format or date system.
void expectFixtureLines(const HyundaiConversion& out) {
    EXPECT_EQ(out.startRow, 8u);
    EXPECT_EQ(out.endBound, 16u);
    EXPECT_EQ(out.lineCount, 21);
    EXPECT_EQ(out.convertedRows, kFixtureLines.size());
    // The last type is spelled 40Hc in Filled and 40HC in CubicValues; the comparison is exact, so
    // the two lists cannot be merged.
    const std::array<const char*, 3> filledTypes{"20Gp", "40Gp", "40Hc"};
    const std::array<const char*, 3> cubicTypes{"20Gp", "40Gp", "40HC"};
    for (std::size_t k = 0; k < kFixtureLines.size(); ++k) {
        const Line& line = kFixtureLines[k];
        for (std::size_t j = 0; j < 3; ++j) {
            // Rows count from 1, and Filled has one more row at its top than CubicValues. The last
            // line's last type, k = 4 and j = 2, is Filled row 16 and CubicValues row 15.
            const std::size_t f = 3 * k + 2 + j, cv = 3 * k + 1 + j;
            SCOPED_TRACE("Filled row " + std::to_string(f));
            EXPECT_EQ(out.filled.value(f, 1), std::optional(line.origin));
            EXPECT_EQ(out.filled.value(f, 3), std::optional<CellValue>(line.via));
            EXPECT_EQ(out.filled.value(f, 7), std::optional<CellValue>(filledTypes[j]));
            EXPECT_EQ(out.filled.value(f, 16), std::optional(line.transit));
            EXPECT_EQ(out.filled.value(f, 19), std::optional<CellValue>("2021-03-01"));
            EXPECT_EQ(out.filled.value(f, 20), std::optional<CellValue>("2021-03-31"));
            EXPECT_EQ(out.filled.value(f, 21), std::optional<CellValue>("HM21-AU-0042"));
            EXPECT_EQ(out.cubicValues.value(cv, 1), std::optional(line.rates[j]));
            EXPECT_EQ(out.cubicValues.value(cv, 2), std::optional(line.port));
            EXPECT_EQ(out.cubicValues.value(cv, 3), std::optional<CellValue>(cubicTypes[j]));
            EXPECT_EQ(out.cubicValues.value(cv, 4), std::optional<CellValue>("2021-03-01"));
        }
    }
    // These bounds catch surplus rows, which the loop above would not visit: 5 lines of 3 rows,
    // plus Filled's first row.
    EXPECT_EQ(out.filled.lastRow(), 16u);
    EXPECT_EQ(out.cubicValues.lastRow(), 15u);
}

// Every cell of the saved workbook reads back as written; empty cells as
// empty text.
void expectReadsBackAs(const std::filesystem::path& saved, const workbook::NewWorkbook& written) {
    std::ifstream in(saved, std::ios::binary);
    // Zeroed, so that a missing or short file fails the comparison below instead of reading
    // indeterminate bytes.
    char magic[2] = {};
    in.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "PK") << saved << " is not an OOXML package";

    const workbook::Workbook book = workbook::openWorkbook(saved);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(book.sheetCount(), 1u);
    const workbook::Sheet& sheet = book.sheet(0);
    EXPECT_EQ(sheet.rows(), written.lastRow());
    // At least columns A to Z are compared, even where the saved sheet is narrower, so a column
    // lost in saving shows up as a difference.
    const std::size_t cols = std::max<std::size_t>(sheet.cols(), 26);
    for (std::size_t row = 1; row <= written.lastRow(); ++row)
        for (std::size_t col = 1; col <= cols; ++col) {
            // NewWorkbook counts rows and columns from 1, Sheet from 0: value(1, 1) is compared
            // with cell(0, 0).
            const CellValue expected = written.value(row, col).value_or(CellValue(std::string()));
            const CellValue read = row <= sheet.rows() && col <= sheet.cols()
                                       ? sheet.cell(row - 1, col - 1)
                                       : CellValue(std::string());
            EXPECT_EQ(read, expected)
                << saved.filename() << " " << workbook::cellName(row - 1, col - 1);
        }
}

// The parameter is a file name, used both to open the fixture and to derive the output names.
class HyundaiFiles : public testing::TestWithParam<const char*> {};

TEST_P(HyundaiFiles, ConvertsAndSavesOutputsThatReadBackCellByCell) {
    const workbook::Workbook source = workbook::openWorkbook(kFixtures / GetParam());
    const HyundaiConversion out = convertHyundai(source.sheet(0), source.dateSystem());
    // Checked in memory before saving, so a difference found only after reading back points to the
    // writing or reading.
    expectFixtureLines(out);

    test::TempFolder folder;
    const OutputNames names = converterOutputNames((folder.path() / GetParam()).string());
    saveOutputs(out.filled, out.cubicValues, names, {});
    expectReadsBackAs(names.filled, out.filled);
    expectReadsBackAs(names.cubicValues, out.cubicValues);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HyundaiFiles,
                         testing::Values("hyundai_rates.xlsx", "hyundai_rates.xls",
                                         "hyundai_1904.xlsx",
                                         // Converts in the time its cells take, as the others.
                                         "hyundai_cell_at_XFD1048576.xlsx"),
                         test::fixtureCaseName);

// Serial 0 is a day in the 1904 system (1904-01-01): only the converter's own
// rule refuses it there.
TEST(HyundaiFiles, AZeroDateFailsInA1904WorkbookToo) {
    const workbook::Workbook source =
        workbook::openWorkbook(kFixtures / "hyundai_1904_zero_date.xlsx");
    // Without this the test could pass on a 1900 workbook and prove nothing about the 1904 rule.
    ASSERT_EQ(source.dateSystem(), workbook::DateSystem::Excel1904);
    try {
        convertHyundai(source.sheet(0), source.dateSystem());
        ADD_FAILURE() << "a zero start date was converted";
    } catch (const ConversionError& e) {
        // The whole message is compared, so the sheet, the cell and the number's text form are all
        // fixed here.
        EXPECT_STREQ(e.what(),
                     "sheet \"HMM AUEC\": cell P9: expected the start date as a date serial, "
                     "found the number 0.0");
    }
}

// Taking one date system for the other shifts dates by 1462 days; this test tells a reader that
// misses the flag from a converter that ignores it.
TEST(HyundaiFiles, DateSystemOfTheWorkbookIsUsed) {
    EXPECT_EQ(workbook::openWorkbook(kFixtures / "hyundai_1904.xlsx").dateSystem(),
              workbook::DateSystem::Excel1904);
}

}  // namespace
}  // namespace ratedesk
