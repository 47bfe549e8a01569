#include "compare/RateComparison.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>

#include "template/RateTemplate.h"

namespace ratedesk {

namespace {

using workbook::CellValue;
using workbook::NewWorkbook;

constexpr std::size_t kRateColumn = 1;

// An empty cell reads as empty text, as in a source sheet.
CellValue readCell(const NewWorkbook& book, std::size_t row, std::size_t col) {
    std::optional<CellValue> value = book.value(row, col);
    return value ? std::move(*value) : CellValue(std::string());
}

struct RateKey {
    CellValue origin;
    CellValue destination;
    CellValue container;
    bool operator==(const RateKey&) const = default;
};

// A number never equals a text: the variant's index is part of the hash and
// of the equality.
struct RateKeyHash {
    std::size_t operator()(const RateKey& key) const {
        const std::hash<CellValue> hash;
        std::size_t seed = hash(key.origin);
        for (const CellValue* part : {&key.destination, &key.container})
            seed ^= hash(*part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};

// The key of rate row r lies in Filled row r + 1, below the headings.
RateKey keyOf(const NewWorkbook& filled, std::size_t rateRow) {
    return {readCell(filled, rateRow + 1, filled::kOrigin),
            readCell(filled, rateRow + 1, filled::kDest),
            readCell(filled, rateRow + 1, filled::kContainer)};
}

}  // namespace

std::size_t rateRowCount(const HyundaiConversion& conversion) {
    return 3 * conversion.convertedRows;
}

std::vector<RateDifferenceEntry> compareRates(HyundaiConversion& oldRates,
                                              const HyundaiConversion& newRates,
                                              WorkProgress& progress) {
    // Pairs of different keys never match, so visiting only the new rows of
    // an old row's key, in ascending order, finds the same changes in the
    // same order as the scan over every pair.
    const std::size_t newCount = rateRowCount(newRates);
    std::unordered_map<RateKey, std::vector<CellValue>, RateKeyHash> newRatesByKey;
    newRatesByKey.reserve(newCount);
    for (std::size_t row = 1; row <= newCount; ++row)
        newRatesByKey[keyOf(newRates.filled, row)].push_back(
            readCell(newRates.cubicValues, row, kRateColumn));

    // The old rows with new rates of their key, in ascending order.
    struct MatchedRow {
        std::size_t row;
        RateKey key;
        const std::vector<CellValue>* newRates;
    };
    const std::size_t oldCount = rateRowCount(oldRates);
    std::vector<MatchedRow> matched;
    std::size_t pairs = 0;
    for (std::size_t row = 1; row <= oldCount; ++row) {
        RateKey key = keyOf(oldRates.filled, row);
        const auto found = newRatesByKey.find(key);
        if (found == newRatesByKey.end()) continue;
        matched.push_back({row, std::move(key), &found->second});
        pairs += found->second.size();
    }
    if (pairs > kMaxRatePairs)
        throw std::runtime_error(
            "the old and new sheets make " + std::to_string(pairs) +
            " pairs of rates with the same origin, destination and container, each a possible "
            "change; more than " +
            std::to_string(kMaxRatePairs) + " are not compared");

    std::vector<RateDifferenceEntry> differences;
    const auto total = static_cast<long long>(pairs);
    long long compared = 0;
    long long told = 0;
    for (const auto& [row, key, newRatesOfKey] : matched) {
        if (compared - told >= kProgressEvery || compared == 0) {
            progress.advance(compared, total, "pairs compared");
            told = compared;
        }
        compared += static_cast<long long>(newRatesOfKey->size());
        CellValue current = readCell(oldRates.cubicValues, row, kRateColumn);
        for (const CellValue& newRate : *newRatesOfKey) {
            if (current == newRate) continue;
            differences.push_back({key.origin, key.destination, key.container, current, newRate});
            oldRates.cubicValues.set(row, kRateColumn, newRate);
            oldRates.cubicValues.setFill(row, kRateColumn, kMarkerFill);
            oldRates.filled.setFill(row + 1, filled::kOrigin, kMarkerFill);
            current = newRate;
        }
    }
    progress.advance(total, total, "pairs compared");
    return differences;
}

}  // namespace ratedesk
