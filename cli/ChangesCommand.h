#pragma once

#include <span>
#include <string_view>

namespace ratedesk::cli {

// "changes OLD_FILLED NEW_FILLED [--json] [--report FILE.html]": what changed
// from one conversion of a carrier's sheet to the next, each read from its
// Filled workbook and the CubicValues workbook beside it. One change a line
// on stdout (with --json one object holding them all), the counts on
// stderr. Exit code 0 when the two compare, 1 when they do not (different
// carriers, not our conversions, unreadable), 2 for a usage error.
int changesCommand(std::span<const std::string_view> args);

}  // namespace ratedesk::cli
