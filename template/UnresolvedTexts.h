#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// What the details of the mismatch warning say first, where the texts were
// looked for.
inline constexpr std::string_view kPortTableHeading = "Not found in port_codes.xlsx:";

// The heading, then one line per text, "<text>" (N times) in first-seen
// order; for the details of the mismatch warning.
std::string unresolvedDetails(const std::vector<UnresolvedText>& texts,
                              std::string_view heading = kPortTableHeading);

}  // namespace ratedesk
