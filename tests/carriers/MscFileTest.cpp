// The MSC conversion of a real workbook, saved and read back by openpyxl
// cell by cell, fills included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carriers/MscConverter.h"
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

const test::CarrierFixtures& kFixtures = test::kMscFixtures;

struct Port {
    const char* text;
    bool marked = false;
};

struct EmittedRow {
    Port pol;
    Port pod;
    const char* container;
    CellValue commodity;
    CellValue rate;
    double start;
    double expiry;
};

// Serials of the fixture's dates (2021).
constexpr double kMar1 = 44256, kMar31 = 44286, kApr1 = 44287;
// The fourth sheet's defaults at its lower "Effective from:", the sixth's at its own.
constexpr double kFeb1 = 44228, kFeb28 = 44255;
constexpr double kMay1 = 44317, kMay31 = 44347, kJun30 = 44377;

// What tests/fixtures/msc/make_fixtures.py's rate lines give: the fourth
// sheet's, then directly the sixth sheet's; "DELETE" lines and the rows
// below each block's end give nothing.
const std::vector<EmittedRow> kEmitted{
    // 'Busan, Ningbo' x 'Rotterdam' x '20DV, 40DV, 40HC': sizes innermost.
    {{"KRPUS"}, {"NLRTM"}, "20GP", T("FAK"), 1500.0, kMar1, kMar31},
    {{"KRPUS"}, {"NLRTM"}, "40GP", T("FAK"), 1500.0, kMar1, kMar31},
    {{"KRPUS"}, {"NLRTM"}, "40HC", T("FAK"), 1500.0, kMar1, kMar31},
    {{"CNNGB"}, {"NLRTM"}, "20GP", T("FAK"), 1500.0, kMar1, kMar31},
    {{"CNNGB"}, {"NLRTM"}, "40GP", T("FAK"), 1500.0, kMar1, kMar31},
    {{"CNNGB"}, {"NLRTM"}, "40HC", T("FAK"), 1500.0, kMar1, kMar31},
    // Unresolved names keep one trailing blank; an empty and a "DELETE" date
    // take the defaults.
    {{"Shanghai (CN) ", true}, {"Jebel Ali ", true}, "20TK", 8471.0, 2100.0, kFeb1, kFeb28},
    // The own start date with the default expiry; empty parts give no values.
    {{"CNSHA"}, {"NLRTM"}, "45HC", T("0300"), T("1,200"), kApr1, kFeb28},
    {{"CNSHA"}, {"DEHAM"}, "45HC", T("0300"), T("1,200"), kApr1, kFeb28},
    {{"CNNGB"}, {"NLRTM"}, "45HC", T("0300"), T("1,200"), kApr1, kFeb28},
    {{"CNNGB"}, {"DEHAM"}, "45HC", T("0300"), T("1,200"), kApr1, kFeb28},
    // ',Busan' whole; empty discharge and size cells give one empty value.
    {{",Busan ", true}, {" ", true}, "", T("FAK"), 999.0, kMar1, kMar31},
    // The sixth sheet, with its own defaults.
    {{"CNNGB"}, {"ITGOA"}, "40GP", T("FAK"), 900.0, kMay1, kMay31},
    {{"KRPUS"}, {"DEHAM"}, "20GP", T("FAK"), 800.0, kMay1, kJun30},
    {{"KRPUS"}, {"DEHAM"}, "40TK", T("FAK"), 800.0, kMay1, kJun30},
    {{"KRPUS"}, {"NLRTM"}, "20GP", T("FAK"), 800.0, kMay1, kJun30},
    {{"KRPUS"}, {"NLRTM"}, "40TK", T("FAK"), 800.0, kMay1, kJun30},
};

std::vector<test::EmittedLine> emittedLines() {
    std::vector<test::EmittedLine> lines;
    for (const EmittedRow& e : kEmitted)
        lines.push_back({{T(e.pol.text), e.pol.marked, T(e.pod.text), e.pod.marked, T(e.container),
                          e.commodity, e.start, e.expiry},
                         {{e.rate},
                          {T(e.pol.text), e.pol.marked},
                          {T(e.pod.text), e.pod.marked},
                          {e.start},
                          {e.expiry}}});
    return lines;
}

class MscFiles : public testing::TestWithParam<const char*> {};

TEST_P(MscFiles, BothSheetsShareTheRowsAndMarkPortsWithoutCode) {
    const MscConversion out = convertMsc(kFixtures.open(GetParam()), kFixtures.ports());
    EXPECT_EQ(out.rowsEmitted, kEmitted.size());

    test::TempFolder folder;
    const OutputNames names = mscOutputNames((folder.path() / GetParam()).string());
    saveOutputs(out.filled, out.cubicValues, names, {});
    const auto lines = emittedLines();
    test::expectReadBack(names, test::expectedFilledOf(lines), test::expectedCubicValuesOf(lines),
                         "Cubicval");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MscFiles, testing::Values("msc_rates.xlsx", "msc_rates.xls"),
                         test::fixtureCaseName);

}  // namespace
}  // namespace ratedesk
