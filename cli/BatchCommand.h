#pragma once

#include <span>
#include <string_view>

namespace ratedesk::cli {

// "convert CARRIER|auto FILE|FOLDER... [--recursive] [--json]": every sheet
// its own job, side by side; progress on stderr, the summary on stdout (a
// table, or one JSON object per sheet and a totals line). Exit code 0 when
// every sheet converted, 1 when any failed, 2 for a usage error.
int batchCommand(std::string_view carrierName, std::span<const std::string_view> args);

// True when "convert NAME args..." is a batch rather than one job as from
// the button: several paths, a folder, or a batch option.
bool isBatch(std::span<const std::string_view> args);

}  // namespace ratedesk::cli
