// The comparison indexes the new rows by key; it must find exactly what the
// plain scan over every old × new pair finds, in the same order.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "carriers/HyundaiConverter.h"
#include "compare/RateComparison.h"
#include "template/RateTemplate.h"
#include "tests/carriers/HyundaiSheets.h"

namespace ratedesk {
namespace {

using workbook::CellValue;
using workbook::NewWorkbook;

CellValue cellOf(const NewWorkbook& book, std::size_t row, std::size_t col) {
    return book.value(row, col).value_or(CellValue(std::string()));
}

// Every old rate row with every new rate row, as the rule is written.
std::vector<RateDifferenceEntry> plainScan(HyundaiConversion& oldRates,
                                           const HyundaiConversion& newRates) {
    std::vector<RateDifferenceEntry> found;
    for (std::size_t o = 1; o <= rateRowCount(oldRates); ++o) {
        for (std::size_t n = 1; n <= rateRowCount(newRates); ++n) {
            bool sameKey = true;
            for (const std::size_t col : {filled::kOrigin, filled::kDest, filled::kContainer})
                sameKey = sameKey && cellOf(oldRates.filled, o + 1, col) ==
                                         cellOf(newRates.filled, n + 1, col);
            const CellValue oldRate = cellOf(oldRates.cubicValues, o, 1);
            const CellValue newRate = cellOf(newRates.cubicValues, n, 1);
            if (!sameKey || oldRate == newRate) continue;
            found.push_back({cellOf(oldRates.filled, o + 1, filled::kOrigin),
                             cellOf(oldRates.filled, o + 1, filled::kDest),
                             cellOf(oldRates.filled, o + 1, filled::kContainer), oldRate, newRate});
            oldRates.cubicValues.set(o, 1, newRate);
            oldRates.cubicValues.setFill(o, 1, kMarkerFill);
            oldRates.filled.setFill(o + 1, filled::kOrigin, kMarkerFill);
        }
    }
    return found;
}

// Up to 12 rate rows (rows 12 to 23 of the standard frame) drawn from a few
// ports and rates, so keys repeat on both sides; a row without a 20' rate
// is skipped by the conversion.
workbook::Sheet randomSheet(std::mt19937& random) {
    const std::vector<CellValue> ports{std::string("CNSHA"), std::string("KRPUS"),
                                       std::string("CNSHA "), 4201.0, std::string("4201")};
    const std::vector<CellValue> rates{1000.0, 1100.0, 1200.0, std::string("1000"),
                                       std::string("")};
    const auto pick = [&](const std::vector<CellValue>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    test::HyundaiSheet sheet;
    sheet.standardFrame();
    const int rows = std::uniform_int_distribution<int>(0, 12)(random);
    for (int r = 0; r < rows; ++r)
        sheet.rateRow(12 + r, pick(ports), {pick(rates), pick(rates), pick(rates)});
    return sheet.build();
}

TEST(RateComparison, FindsWhatThePlainScanOverEveryPairFinds) {
    std::mt19937 random(20210304);
    std::size_t changes = 0, chained = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const workbook::Sheet oldSheet = randomSheet(random), newSheet = randomSheet(random);
        const auto convert = [](const workbook::Sheet& sheet) {
            return convertHyundai(sheet, workbook::DateSystem::Excel1900,
                                  HyundaiVariant::Comparison);
        };
        HyundaiConversion indexed = convert(oldSheet), scanned = convert(oldSheet);
        const HyundaiConversion fresh = convert(newSheet);

        const auto got = compareRates(indexed, fresh);
        const auto want = plainScan(scanned, fresh);

        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].origin, want[i].origin) << i;
            EXPECT_EQ(got[i].destination, want[i].destination) << i;
            EXPECT_EQ(got[i].cubicValue, want[i].cubicValue) << i;
            EXPECT_EQ(got[i].oldRate, want[i].oldRate) << i;
            EXPECT_EQ(got[i].newRate, want[i].newRate) << i;
            if (i > 0 && got[i].oldRate == got[i - 1].newRate) ++chained;
        }
        for (std::size_t r = 1; r <= rateRowCount(scanned); ++r) {
            EXPECT_EQ(indexed.cubicValues.value(r, 1), scanned.cubicValues.value(r, 1)) << r;
            EXPECT_EQ(indexed.cubicValues.fill(r, 1), scanned.cubicValues.fill(r, 1)) << r;
            EXPECT_EQ(indexed.filled.fill(r + 1, 1), scanned.filled.fill(r + 1, 1)) << r;
        }
        changes += got.size();
    }
    // The draw must have made changes and chains, or it proved nothing.
    EXPECT_GT(changes, 400u);
    EXPECT_GT(chained, 50u);
}

// Rows of one port on both sides pair each old row with every new one of its
// container: the count is known from the keys and refused above the limit
// before anything changes; at the limit the comparison runs.
TEST(RateComparison, RefusesMorePairsThanTheLimitBeforeChangingAnything) {
    const auto onePortSheet = [](int lines, double rate) {
        test::HyundaiSheet sheet;
        sheet.text("B2", "S/C NO.").text("C2", "HDMU2021").text("C10", "POL");
        for (int r = 0; r < lines; ++r)
            sheet.rateRow(12 + r, std::string("CNSHA"), {rate, rate, rate});
        sheet.text("B" + std::to_string(12 + lines + 1), "Remarks");
        return convertHyundai(sheet.build(), workbook::DateSystem::Excel1900,
                              HyundaiVariant::Comparison);
    };
    // Three containers, each pairing lines x lines rows.
    const auto pairs = [](int lines) { return std::size_t{3} * lines * lines; };
    ASSERT_LE(pairs(577), kMaxRatePairs);
    ASSERT_GT(pairs(578), kMaxRatePairs);

    HyundaiConversion atLimit = onePortSheet(577, 1000.0);
    EXPECT_TRUE(compareRates(atLimit, onePortSheet(577, 1000.0)).empty());

    HyundaiConversion above = onePortSheet(578, 1000.0);
    try {
        compareRates(above, onePortSheet(578, 1100.0));
        ADD_FAILURE() << "compared " << pairs(578) << " pairs";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("make " + std::to_string(pairs(578)) + " pairs"),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("more than 1000000 are not compared"),
                  std::string::npos)
            << e.what();
    }
    for (std::size_t r = 1; r <= rateRowCount(above); ++r) {
        EXPECT_EQ(above.cubicValues.value(r, 1), CellValue(1000.0)) << r;
        EXPECT_FALSE(above.cubicValues.fill(r, 1)) << r;
    }
}

}  // namespace
}  // namespace ratedesk
