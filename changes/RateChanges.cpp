/*
 * Compares two conversions of one carrier and lists what changed between them. compareConversions
 * lets pairLines match old and new lines by lane, puts the index lists back into sheet order, and
 * turns each pair into no entry, a rate change, a validity change or both. Lines without a partner
 * become new or dropped lanes. The final sort by kind has to be stable, since it relies on the
 * sheet order made before it.
 */
#include "changes/RateChanges.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>

namespace ratedesk::changes {

namespace {

using workbook::CellValue;

using LaneKey = std::array<CellValue, kLaneColumns.size()>;

// The key holds the cell values as they are stored, so a number and a text that reads the same
// make two different lanes.
LaneKey laneOf(const ConversionLine& line) {
    LaneKey key;
    for (std::size_t i = 0; i < kLaneColumns.size(); ++i) key[i] = line.cell(kLaneColumns[i]);
    return key;
}

bool sameValidity(const ConversionLine& a, const ConversionLine& b) {
    return a.cell(kStartColumn) == b.cell(kStartColumn) &&
           a.cell(kExpiryColumn) == b.cell(kExpiryColumn);
}

// Equal cells need no parsing, which also covers equal texts that are no number. Otherwise the
// numbers decide: 1250 and "1,250.00" are the same rate, while two different texts without a
// number are not.
bool sameRate(const CellValue& a, const CellValue& b) {
    if (a == b) return true;
    const auto x = rateNumber(a), y = rateNumber(b);
    return x && y && *x == *y;
}

// Positions in the two lines vectors, not sheet rows. Each old line ends up in pairs or dropped,
// each new line in pairs or added.
struct Pairing {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;  // old index, new index
    std::vector<std::size_t> dropped, added;
};

// Groups the line indices of both conversions by lane, then pairs within each lane in two passes.
// With old periods January and February and new ones February and March, the first pass joins the
// two Februaries and the second joins January to March, which then shows as a validity change.
Pairing pairLines(const Conversion& before, const Conversion& after) {
    std::map<LaneKey, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> lanes;
    for (std::size_t i = 0; i < before.lines.size(); ++i)
        lanes[laneOf(before.lines[i])].first.push_back(i);
    for (std::size_t i = 0; i < after.lines.size(); ++i)
        lanes[laneOf(after.lines[i])].second.push_back(i);

    Pairing pairing;
    for (auto& [key, lane] : lanes) {
        auto& [olds, news] = lane;
        std::vector<bool> oldUsed(olds.size()), newUsed(news.size());
        // Lines of one lane and one validity first: a sheet may list a lane
        // for two periods, and a period dropped must not shift the others.
        for (std::size_t n = 0; n < news.size(); ++n)
            for (std::size_t o = 0; o < olds.size(); ++o)
                if (!oldUsed[o] && sameValidity(before.lines[olds[o]], after.lines[news[n]])) {
                    pairing.pairs.emplace_back(olds[o], news[n]);
                    oldUsed[o] = newUsed[n] = true;
                    break;
                }
        // The second pass takes the leftovers in sheet order. o only moves forward, because an old
        // line once used is never freed.
        std::size_t o = 0;
        for (std::size_t n = 0; n < news.size(); ++n) {
            if (newUsed[n]) continue;
            while (o < olds.size() && oldUsed[o]) ++o;
            // No old line is left in this lane, so this new line and any later unpaired one are
            // added.
            if (o == olds.size()) {
                pairing.added.push_back(news[n]);
                continue;
            }
            pairing.pairs.emplace_back(olds[o], news[n]);
            oldUsed[o] = newUsed[n] = true;
        }
        for (std::size_t k = 0; k < olds.size(); ++k)
            if (!oldUsed[k]) pairing.dropped.push_back(olds[k]);
    }
    return pairing;
}

}  // namespace

std::string_view changeKindName(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::RateUp:
            return "rate up";
        case ChangeKind::RateDown:
            return "rate down";
        case ChangeKind::RateChanged:
            return "rate changed";
        case ChangeKind::Validity:
            return "validity";
        case ChangeKind::NewLane:
            return "new lane";
        case ChangeKind::DroppedLane:
            return "dropped lane";
    }
    return "?";
}

std::size_t ConversionChanges::count(ChangeKind kind) const {
    return static_cast<std::size_t>(
        std::ranges::count_if(changes, [kind](const LaneChange& c) { return c.kind == kind; }));
}

// A number cell is returned as it is. A text loses its commas and spaces and must then be a number
// to its last character: "1 250.00" gives 1250, "1,250 USD" gives none. An empty text gives none
// too, not zero.
std::optional<double> rateNumber(const CellValue& rate) {
    if (const auto* number = std::get_if<double>(&rate)) return *number;
    std::string digits;
    for (const char c : std::get<std::string>(rate))
        if (c != ',' && c != ' ') digits += c;
    if (digits.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars also reads "inf" and "nan", which the last test turns away.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

ConversionChanges compareConversions(const Conversion& before, const Conversion& after,
                                     std::string_view beforeName, std::string_view afterName) {
    // The refusal needs two known carriers; a conversion without lines has none and compares with
    // either.
    if (before.carrier && after.carrier && before.carrier != after.carrier)
        throw NotComparable(std::string(beforeName) + " is a conversion of " +
                            carrierText(before.carrier) + " and " + std::string(afterName) +
                            " one of " + carrierText(after.carrier) +
                            ": only two conversions of the same carrier compare");
    ConversionChanges result;
    result.carrier = before.carrier ? before.carrier : after.carrier;
    result.oldLines = before.lines.size();
    result.newLines = after.lines.size();
    result.oldDates = before.dates;
    result.newDates = after.dates;

    // pairLines walks a map and so returns its indices in lane order, which is why the three lists
    // are sorted next.
    Pairing pairing = pairLines(before, after);
    // The order of the new sheet's lines (the old one's for dropped lanes).
    std::ranges::sort(pairing.pairs, {}, &std::pair<std::size_t, std::size_t>::second);
    std::ranges::sort(pairing.added);
    std::ranges::sort(pairing.dropped);

    for (const auto& [o, n] : pairing.pairs) {
        const ConversionLine& old = before.lines[o];
        const ConversionLine& now = after.lines[n];
        if (!sameRate(old.rate, now.rate)) {
            LaneChange change{ChangeKind::RateChanged, old, now, std::nullopt, std::nullopt};
            const auto x = rateNumber(old.rate), y = rateNumber(now.rate);
            // Without two numbers, or when their difference is not finite, the kind stays
            // RateChanged and no amount is given.
            if (x && y && std::isfinite(*y - *x)) {
                change.change = *y - *x;
                // The difference is not zero here, since sameRate has already passed over equal
                // numbers.
                change.kind = *change.change > 0 ? ChangeKind::RateUp : ChangeKind::RateDown;
                // Dividing by the absolute old rate keeps the sign of the change: 1000 to 1250
                // gives 25, and -100 to -50 gives 50, not -50.
                if (*x != 0) change.percent = *change.change / std::abs(*x) * 100;
            }
            result.changes.push_back(std::move(change));
        }
        if (!sameValidity(old, now))
            result.changes.push_back({ChangeKind::Validity, old, now, std::nullopt, std::nullopt});
    }
    for (const std::size_t n : pairing.added)
        result.changes.push_back(
            {ChangeKind::NewLane, std::nullopt, after.lines[n], std::nullopt, std::nullopt});
    for (const std::size_t o : pairing.dropped)
        result.changes.push_back(
            {ChangeKind::DroppedLane, before.lines[o], std::nullopt, std::nullopt, std::nullopt});
    // Sorts by the order of the enumerators. A pair with both a new rate and a new validity has
    // two entries, which end up in different groups.
    std::ranges::stable_sort(result.changes, {}, &LaneChange::kind);
    return result;
}

}  // namespace ratedesk::changes
