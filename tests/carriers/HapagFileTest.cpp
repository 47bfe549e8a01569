// The HAPAG conversion of a real workbook, saved and read back by openpyxl
// cell by cell, fills included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carriers/HapagConverter.h"
#include "output/Saving.h"
#include "template/OutputNames.h"
#include "tests/carriers/CarrierFixtures.h"
#include "tests/carriers/FixtureCases.h"
#include "tests/carriers/SavedCells.h"
#include "tests/support/TempFolder.h"
#include "workbook/Workbook.h"

namespace ratedesk {
namespace {

using test::T;
using workbook::CellValue;

const test::CarrierFixtures& kFixtures = test::kHapagFixtures;

constexpr double kStart = 44256;   // 2021-03-01
constexpr double kExpiry = 44286;  // 2021-03-31

// One expected rate, which stands as one row in Filled and one in CubicValues. `marked` applies to
// the origin; nothing here marks a destination. `expiry` comes last so that a row may leave it out
// and get kExpiry; only the final row of kEmitted sets its own.
struct EmittedRow {
    CellValue origin;
    bool marked;
    const char* dest;
    const char* container;
    CellValue commodity;
    CellValue rate;
    CellValue expiry = kExpiry;
};

// What tests/fixtures/hapag/make_fixtures.py's rate lines give, in order;
// blank, rate-less and place-less lines give nothing.
const std::vector<EmittedRow> kEmitted{
    // J "CNSHA": unchanged, column I ignored.
    {T("CNSHA"), false, "AUMEL", "20GP", T("FAK"), 1000.0},
    {T("CNSHA"), false, "AUMEL", "40GP", T("FAK"), 1900.0},
    {T("CNSHA"), false, "AUMEL", "40HC", T("FAK"), 2000.0},
    // "Busan; Ningbo": the second place keeps its blank and misses.
    {T("KRPUS"), false, "AUSYD", "20GP", T("FAK"), 1010.0},
    {T("KRPUS"), false, "AUSYD", "40GP", T("FAK"), 1910.0},
    {T("KRPUS"), false, "AUSYD", "40HC", T("FAK"), 2010.0},
    {T(" Ningbo"), true, "AUSYD", "20GP", T("FAK"), 1010.0},
    {T(" Ningbo"), true, "AUSYD", "40GP", T("FAK"), 1910.0},
    {T(" Ningbo"), true, "AUSYD", "40HC", T("FAK"), 2010.0},
    // AI only, for each of two places cut at "(".
    {T("KRPUS"), false, "AUBNE", "40GP", T("0300"), 2500.0},
    {T("KRPUS"), false, "AUBNE", "40HC", T("0300"), 2500.0},
    {T("CNNGB"), false, "AUBNE", "40GP", T("0300"), 2500.0},
    {T("CNNGB"), false, "AUBNE", "40HC", T("0300"), 2500.0},
    // X, AA and AI.
    {T("KRPUS"), false, "AUMEL", "20GP", 8471.0, 900.0},
    {T("KRPUS"), false, "AUMEL", "20RE", 8471.0, 1500.0},
    {T("KRPUS"), false, "AUMEL", "40GP", 8471.0, 1800.0},
    {T("KRPUS"), false, "AUMEL", "40HC", 8471.0, 1800.0},
    // Empty column J; 0 and a blank are present rates.
    {T(""), false, "AUADL", "20GP", T(""), 0.0},
    {T(""), false, "AUADL", "40RE", T(""), T(" ")},
    // "Shanghai, China;Xyz(;Qingdao,"
    {T("CNSHA"), false, "AUFRE", "40GP", T(""), T("1,250")},
    {T("Xyz"), true, "AUFRE", "40GP", T(""), T("1,250")},
    {T("Qingdao,"), true, "AUFRE", "40GP", T(""), T("1,250")},
    {T("CNTAO"), false, "AUSYD", "40HC", T(""), 2222.0, T("until further notice")},
};

// Turns each EmittedRow into the cells of its two output rows: the first inner list is the Filled
// row, the second the CubicValues row. The origin takes its mark along into both. The start date
// is the same for the whole sheet, so it comes from kStart and not from the row.
std::vector<test::EmittedLine> emittedLines() {
    std::vector<test::EmittedLine> lines;
    for (const EmittedRow& e : kEmitted)
        lines.push_back(
            {{e.origin, e.marked, T(e.dest), false, T(e.container), e.commodity, kStart, e.expiry},
             {{e.rate},
              {e.origin, e.marked},
              {T(e.dest)},
              {T(e.container)},
              {kStart},
              {e.expiry}}});
    return lines;
}

class HapagFiles : public testing::TestWithParam<const char*> {};

TEST_P(HapagFiles, EmitsInOrderWithoutGapsAndMarksUnresolvedPortsOfLoading) {
    const workbook::Workbook source = kFixtures.open(GetParam());
    const HapagConversion out = convertHapag(source.sheet(0), kFixtures.ports());

    EXPECT_EQ(out.headingRow, 5u) << "the lower of the two \"Area From\" rows";
    EXPECT_EQ(out.lineCount, 11) << "every row below the heading, blank and rate-less included";
    EXPECT_EQ(out.rowsEmitted, kEmitted.size());
    // Counted per emitted row, not per place: " Ningbo" misses as one place but stands in three
    // rows, which with one row each for "Xyz" and "Qingdao," makes 3 + 1 + 1 = 5. The counts in
    // the unresolved list below add up to the same figure.
    EXPECT_EQ(out.polMismatches, 5);
    EXPECT_EQ(out.unresolved.list(),
              (std::vector<UnresolvedText>{{" Ningbo", 3}, {"Xyz", 1}, {"Qingdao,", 1}}));

    test::TempFolder folder;
    // Only the fixture's file name is joined to the temporary folder; the source itself is not
    // copied there. The names derived from that path send both outputs into the folder, where they
    // are read back.
    const OutputNames names = converterOutputNames((folder.path() / GetParam()).string());
    saveOutputs(out.filled, out.cubicValues, names, {});
    const auto lines = emittedLines();
    test::expectReadBack(names, test::expectedFilledOf(lines), test::expectedCubicValuesOf(lines));
}

// Both formats must give the same rows. The extension stays in the case name with its dot
// replaced, so the two run as hapag_rates_xlsx and hapag_rates_xls, distinct as googletest
// requires.
INSTANTIATE_TEST_SUITE_P(Fixtures, HapagFiles,
                         testing::Values("hapag_rates.xlsx", "hapag_rates.xls"),
                         test::fixtureCaseName);

}  // namespace
}  // namespace ratedesk
