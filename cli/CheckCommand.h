#pragma once

#include <span>
#include <string_view>

namespace ratedesk::cli {

// "check FILLED [CUBICVALUES] [--json] [--today YYYY-MM-DD] [--report FILE.html]":
// every problem the rate import would meet, one a line on stdout (with
// --json one object a line), the counts on stderr. Exit code 0 without
// errors, 1 with errors or when a workbook cannot be read, 2 for a usage
// error.
int checkCommand(std::span<const std::string_view> args);

}  // namespace ratedesk::cli
