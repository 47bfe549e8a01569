#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ratedesk::cli {

// "convert auto FILE": the carrier is told from the sheet.
inline constexpr std::string_view kAutomatic = "auto";

// One JSON value a line on stdout; text that is no UTF-8 is replaced, not fatal.
void printJsonLine(const nlohmann::json& value);

// A cause with its line breaks escaped: it stays one line on stderr, whatever
// text a cell held.
std::string oneLine(std::string_view cause);

}  // namespace ratedesk::cli
