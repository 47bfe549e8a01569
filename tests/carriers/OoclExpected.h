/*
 * Turns one list of origin and destination pairs into two expected sheets, so a test states its
 * pairs once and compares both workbooks of a conversion against them. Each pair takes three
 * consecutive rows, one per container, in list order; reordering the list therefore moves every
 * later cell. The fixture's pairs and its unresolved texts are written by hand, not computed by
 * the converter, and must be changed together.
 */
#pragma once

// What an OOCL conversion must write, cell by cell with fills, built from a
// list of pairs; and the pairs of tests/fixtures/oocl/oocl_realistic.xlsx.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "template/RateTemplate.h"
#include "template/UnresolvedTexts.h"
#include "tests/carriers/ExpectedBook.h"

namespace ratedesk::test {

struct OoclPair {
    CellValue pol;
    CellValue dest;
    // Index k here belongs to the container at index k of kOoclContainers. An empty text stands
    // for a rate that leaves its cell empty.
    std::array<CellValue, 3> rates;  // 20Gp, 40Gp, 40Hc
    // Holds the whole validity text when that text could not be split into two dates; expiry is
    // then empty.
    const char* start;
    std::optional<const char*> expiry;
    // Set when pol is the raw text of an origin that found no code; its cell then carries the
    // marker fill on all three rows.
    bool polMarked = false;
    bool destMarked = false;
};

inline constexpr std::array<const char*, 3> kOoclContainers{"20Gp", "40Gp", "40Hc"};

inline ExpectedSheet expectedOoclFilled(const std::vector<OoclPair>& pairs) {
    ExpectedSheet sheet = expectedHeadings();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const OoclPair& p = pairs[i];
        for (std::size_t k = 0; k < 3; ++k) {
            // Row 1 holds the headings, so pair 0 fills rows 2 to 4 and pair 9 ends on row 31.
            const std::size_t row = 3 * i + 2 + k;
            // No expiry: an empty text, which puts no cell.
            putFilledLine(sheet, row,
                          {p.pol, p.polMarked, p.dest, p.destMarked, T(kOoclContainers[k]),
                           T("GEN"), T(p.start), T(p.expiry.value_or(""))});
            put(sheet, row, 6, T("OOCL_WW"));
        }
    }
    return sheet;
}

inline ExpectedSheet expectedOoclCubicValues(const std::vector<OoclPair>& pairs) {
    ExpectedSheet sheet;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const OoclPair& p = pairs[i];
        for (std::size_t k = 0; k < 3; ++k) {
            // No heading row here: pair 0 fills rows 1 to 3, one row higher than in Filled.
            const std::size_t row = 3 * i + 1 + k;
            put(sheet, row, 1, p.rates[k]);
            put(sheet, row, 2, T(kOoclContainers[k]));
            put(sheet, row, 3, p.pol, marker(p.polMarked));
            put(sheet, row, 4, p.dest, marker(p.destMarked));
            put(sheet, row, 5, T(p.start));
            put(sheet, row, 6, T(p.expiry.value_or("")));  // as in Filled: none, no cell
        }
    }
    return sheet;
}

// Gives 22 pairs, 2 + 4 + 2 + 4 + 3 + 1 + 5 + 1 in the order pushed, with origins in the outer
// loop and destinations in the inner one.
inline std::vector<OoclPair> realisticOoclPairs() {
    constexpr const char* kJuly = "01-07-2021";
    constexpr const char* kJulyEnd = "31-07-2021";
    const auto july = [&](CellValue pol, CellValue dest, std::array<CellValue, 3> rates) {
        return OoclPair{std::move(pol), std::move(dest), std::move(rates), kJuly, kJulyEnd};
    };
    const auto august = [](CellValue dest, std::array<CellValue, 3> rates, bool destMarked) {
        return OoclPair{T("Xiamen"), std::move(dest), std::move(rates), "01-08-2021", "31-08-2021",
                        true,        destMarked};
    };
    std::vector<OoclPair> pairs;
    const std::array<CellValue, 3> row5{1200.0, 2200.0, 2250.0};
    for (const char* pol : {"CNSHA", "CNNGB"}) pairs.push_back(july(T(pol), T("AUEC"), row5));
    const std::array<CellValue, 3> row6{1300.0, 2400.0, 2450.0};
    for (const char* pol : {"CNSHA", "CNNGB"})
        for (const char* dest : {"AUADL", "AUFRE"}) pairs.push_back(july(T(pol), T(dest), row6));
    // A rate held as text stays text, comma included.
    const std::array<CellValue, 3> row7{1400.0, T("2,600"), 2650.0};
    for (const char* pol : {"CNSHA", "CNNGB"}) pairs.push_back(july(T(pol), T("NZWLG"), row7));
    for (const char* dest : {"NZAKL", "NZLYT", "NZNPR", "NZTRG"})
        pairs.push_back({T("HKHKG"),
                         T(dest),
                         {900.0, 1700.0, 1750.0},
                         "01/07/2021 - 31/07/2021",
                         std::nullopt});
    pairs.push_back(august(T("AUADL"), {800.0, 1500.0, 1550.0}, false));
    pairs.push_back(august(T("AUFRE"), {810.0, 1510.0, 1560.0}, false));
    pairs.push_back(august(T("adl"), {820.0, 1520.0, 1570.0}, true));
    // Two-digit years split between 68 and 69: 69 becomes 1969, 68 becomes 2068.
    pairs.push_back({T("CNTAO"), T("AU"), {700.0, 1300.0, 1350.0}, "01-09-1969", "01-09-2068"});
    for (const char* dest : {"NZAKL", "NZLYT", "NZNPR", "NZWLG", "NZTRG"})
        pairs.push_back(july(T("CNTAO"), T(dest), {600.0, 1100.0, 1150.0}));
    pairs.push_back({T("CNTAO"), T("AUFRE"), {500.0, 900.0, T("")}, "44378.0", std::nullopt});
    return pairs;
}

// Counts are rows, not pairs: three Xiamen pairs give 9, the one adl pair gives 3.
inline std::vector<UnresolvedText> realisticOoclUnresolved() { return {{"Xiamen", 9}, {"adl", 3}}; }

}  // namespace ratedesk::test
