/*
 * Builds the two sheets an HSUD conversion should write from one list of pairs, so that the tests
 * state each pair once and both outputs are checked against it. Pair k, counted from 0, goes to
 * row k + 2 of Filled, under the headings, and to row k + 1 of CubicValues, which has none. The
 * dates are passed separately because they are the same for every pair of a sheet. The pairs and
 * unresolved names of the realistic fixture are kept here too, and their counts have to agree with
 * each other.
 */
#pragma once

// What an HSUD conversion must write, cell by cell with fills, built from a
// list of pairs; and the pairs of the fixtures in tests/fixtures/hsud.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "carriers/HsudConverter.h"
#include "template/RateTemplate.h"
#include "tests/carriers/ExpectedBook.h"
#include "workbook/CellRef.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk::test {

// One port of loading with one port of discharge, in the form the output should show, not as the
// source cell reads.
struct HsudPair {
    CellValue pol;
    CellValue pod;
    const char* container;
    const char* commodityCode;
    CellValue transitTime;
    // Text, as the rates are never turned into numbers. The order is fixed, because the index
    // decides the column.
    std::array<const char*, 5> rates;  // freight, BAF, ECA, ISPS, PAN
    // Set by hand and not derived from the text: HKHKG is a found code and still marked, since its
    // source cell also names a place that was not resolved.
    bool polMarked = false;
    bool podMarked = false;
};

inline ExpectedSheet expectedFilled(const std::vector<HsudPair>& pairs, const CellValue& start,
                                    const CellValue& expiry) {
    ExpectedSheet sheet = expectedHeadings();
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const HsudPair& p = pairs[k];
        const std::size_t row = k + 2;
        putFilledLine(sheet, row,
                      {p.pol, p.polMarked, p.pod, p.podMarked, T(p.container), T(p.commodityCode),
                       start, expiry});
        // Not among the values putFilledLine takes, so it is put on its own.
        put(sheet, row, 16, p.transitTime);
    }
    return sheet;
}

// Pass false for legend when the sheet has no row below its heading.
inline ExpectedSheet expectedCubicValues(const std::vector<HsudPair>& pairs, const CellValue& start,
                                         const CellValue& expiry, bool legend = true) {
    ExpectedSheet sheet;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const HsudPair& p = pairs[k];
        const std::size_t row = k + 1;
        put(sheet, row, 1, T(p.rates[0]));
        put(sheet, row, 2, T(p.container));
        put(sheet, row, 3, p.pol, marker(p.polMarked));
        put(sheet, row, 4, p.pod, marker(p.podMarked));
        // The freight rate is in column 1, apart from the others. Index 1 goes to column 5 and
        // index 4 to column 8, which are the columns E to H that the legend names.
        for (std::size_t i = 1; i < 5; ++i) put(sheet, row, 4 + i, T(p.rates[i]));
        put(sheet, row, 9, start);
        put(sheet, row, 10, expiry);
    }
    // Takes rows 1 to 5 of column K however many pairs there are, so it shares rows with the first
    // pairs and stands alone when there are none.
    if (legend) {
        const char* texts[] = {"Column A - Frieght Rates", "Column E - BAF Rates",
                               "Column F - ECA Rates", "Column G - ISPS Rates",
                               "Column H - PAN Rates"};
        for (std::size_t i = 0; i < 5; ++i) put(sheet, i + 1, 11, T(texts[i]), kHsudLegendFill);
    }
    return sheet;
}

// tests/fixtures/hsud/hsud_realistic.xls(x): 2021-03-01 to 2021-06-30.
inline constexpr double kRealisticStart = 44256, kRealisticExpiry = 44377;

// In output order: for each source line, every port of discharge under the first port of loading,
// then under the next. The transit time is text in one pair only, as in its source cell.
inline std::vector<HsudPair> realisticPairs() {
    const std::array<const char*, 5> shanghaiSydney{"1250.00", "310.00", "", "12.50", "1050.00"};
    const std::array<const char*, 5> hongKong{"1400.00", "320.00", "", "12.50", ""};
    return {
        {T("CNSHA"), T("AUSYD"), "40GP", "GEN", 18.0, shanghaiSydney},
        {T("CNSHA"), T("AUMEL"), "40GP", "GEN", 18.0, shanghaiSydney},
        {T("CNNGB"), T("AUSYD"), "40GP", "GEN", 18.0, shanghaiSydney},
        {T("CNNGB"), T("AUMEL"), "40GP", "GEN", 18.0, shanghaiSydney},
        {T("CNSHA"),
         T("AUBNE"),
         "20RE",
         "REF",
         T("21"),
         {"2400.00", "410.00", "35.00", "12.50", ""}},
        {T("CNSHA"), T("NZAKL"), "40RE", "HAZ", 25.0, {"3100.00", "620.00", "", "12.50", "95.00"}},
        {T("HKHKG"), T("AUSYD"), "40HC", "GEN", 16.0, hongKong, true},
        {T("Hong Kong, Xiamen("), T("AUSYD"), "40HC", "GEN", 16.0, hongKong, true},
        {T("CNNGB"),
         T("Adelaide, Fremantle (AU)"),
         "20GP",
         "GEN",
         22.0,
         {"1010.00", "160.00", "", "12.50", ""},
         false,
         true},
        {T("Lianyungang("),
         T("Perth (AU)"),
         "40GP",
         "",
         30.0,
         {"1999.99", "330.00", "", "12.50", ""},
         true,
         true},
    };
}

// One list for both kinds of port, in the order they are first met. The counts add up to 5, the 3
// marked ports of loading and 2 of discharge in the pairs above, and must change with them.
inline std::vector<UnresolvedText> realisticUnresolved() {
    return {{"Hong Kong, Xiamen", 2},
            {"Adelaide, Fremantle (AU)", 1},
            {"Lianyungang", 1},
            {"Perth (AU)", 1}};
}

}  // namespace ratedesk::test
