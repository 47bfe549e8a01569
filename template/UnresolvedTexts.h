#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook/writer/NewWorkbook.h"

namespace ratedesk {

// A location text that no port code was found for, and how often it came up.
struct UnresolvedText {
    std::string text;
    long long count = 0;
    bool operator==(const UnresolvedText&) const = default;
};

// Collects the distinct unresolved texts of one conversion in first-seen
// order, so the desk learns what to add to the port table, not only how much.
class UnresolvedTexts {
  public:
    void add(std::string_view text);
    const std::vector<UnresolvedText>& list() const { return texts_; }
    bool empty() const { return texts_.empty(); }

  private:
    std::vector<UnresolvedText> texts_;
    std::unordered_map<std::string, std::size_t> index_;
};

// An unresolved place's cell in the Filled sheet and in the CubicValues sheet
// (1-based rows and columns).
struct UnresolvedCells {
    std::size_t filledRow;
    std::size_t filledColumn;
    std::size_t cubicRow;
    std::size_t cubicColumn;
};

// Gives an unresolved place the marker fill in both sheets and remembers its
// text; the second form also counts it, for the mismatch warning.
void markUnresolved(workbook::NewWorkbook& filled, workbook::NewWorkbook& cubicValues,
                    const UnresolvedCells& at, std::string_view text, UnresolvedTexts& texts);
void markUnresolved(workbook::NewWorkbook& filled, workbook::NewWorkbook& cubicValues,
                    const UnresolvedCells& at, std::string_view text, UnresolvedTexts& texts,
                    long long& mismatches);

// What the details of the mismatch warning say first, where the texts were
// looked for.
inline constexpr std::string_view kPortTableHeading = "Not found in port_codes.xlsx:";

// The heading, then one line per text, "<text>" (N times) in first-seen
// order; for the details of the mismatch warning.
std::string unresolvedDetails(const std::vector<UnresolvedText>& texts,
                              std::string_view heading = kPortTableHeading);

}  // namespace ratedesk
