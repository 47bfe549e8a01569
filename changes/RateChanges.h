#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "changes/Conversion.h"

namespace ratedesk::changes {

// In the order the results list them.
enum class ChangeKind { RateUp, RateDown, RateChanged, Validity, NewLane, DroppedLane };

// "rate up", "rate down", "rate changed", "validity", "new lane", "dropped lane".
std::string_view changeKindName(ChangeKind kind);

struct LaneChange {
    ChangeKind kind;
    std::optional<ConversionLine> before;  // none for a new lane
    std::optional<ConversionLine> after;   // none for a dropped lane
    std::optional<double> change;          // new rate less old, both numbers
    std::optional<double> percent;         // of the old rate, when it is not zero
};

struct ConversionChanges {
    std::optional<Carrier> carrier;
    std::size_t oldLines = 0;
    std::size_t newLines = 0;
    workbook::DateSystem oldDates = workbook::DateSystem::Excel1900;  // for day numbers
    workbook::DateSystem newDates = workbook::DateSystem::Excel1900;
    std::vector<LaneChange> changes;

    std::size_t count(ChangeKind kind) const;
};

// A rate given as a number, or as text that reads as one ("1,250.00", as
// HSUD writes them).
std::optional<double> rateNumber(const workbook::CellValue& rate);

// Pairs the lines of two conversions by their lane (kLaneColumns): within a
// lane, lines of the same validity first, then the rest in sheet order. A
// pair whose rates differ is a rate change (up or down by how much, or
// "changed" when a rate is no number); one whose start or expiry differs is a
// validity change (a pair can be both). Lines left unpaired are new or
// dropped lanes. Changes come in ChangeKind order, each kind in the order of
// the lines (the new conversion's, the old one's for dropped lanes). Throws
// NotComparable when the two are conversions of different carriers.
ConversionChanges compareConversions(const Conversion& before, const Conversion& after,
                                     std::string_view beforeName, std::string_view afterName);

}  // namespace ratedesk::changes
