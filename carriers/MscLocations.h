#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "template/PortCodes.h"

namespace ratedesk {

// Appended to a port name that the port-code table does not hold.
inline constexpr std::string_view kNoCodeMarker = " (NO CODE)";

// The values of an MSC ports or sizes cell. With a comma that is not the
// first character: one value per comma-separated part, the text before the
// part's first "(", trimmed of blanks; a part that is empty once trimmed
// gives no value. Otherwise the whole text, trimmed, is the one value.
std::vector<std::string> valueSeparator(std::string_view column_data);

// A port-code table entry whose code is a number, where MSC needs text.
class NumericPortCodeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The code of each name from the first-comma table, or the name followed by
// " (NO CODE)" where the table lacks it, in the order of the names. Throws
// NumericPortCodeError for a code held as a number.
std::vector<std::string> getPortCode(const PortCodeTable& table,
                                     std::span<const std::string> cell_location);

// How a resolved port is written: the port unchanged, or, where "(NO CODE)"
// follows its first character, the port without the marker and with the
// marker fill, which leaves the name with one trailing blank.
struct PortCell {
    std::string text;
    bool marked = false;
    bool operator==(const PortCell&) const = default;
};
PortCell portCell(std::string_view resolvedPort);

}  // namespace ratedesk
