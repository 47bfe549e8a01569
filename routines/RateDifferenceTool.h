#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dialogs/Dialogs.h"
#include "routines/ToolResult.h"

namespace ratedesk {

// Where the rate-change page goes: a named file (the command line's
// --report), or, without one, the choice "Show report" offered after the
// completion box, which writes the page beside the old sheet and opens it
// in the user's browser.
struct RateReportRequest {
    std::optional<std::string> path;
};

inline constexpr std::string_view kRateReportTitle = "Rate changes";
inline constexpr std::string_view kShowReportChoice = "Show report";

// The page's name beside the old sheet: its output base + "_rate_changes.html".
std::string rateReportName(std::string_view oldSourcePath);

// Throws, with the cause, when the page cannot be saved under path: its
// folder is missing or takes no file, or a folder is in its place. Checked
// before the job starts, so no job runs for a page that cannot be written.
void checkReportTarget(const std::string& path);

// Asks for the old and then the new Hyundai sheet, converts both in memory,
// writes every changed rate into the old conversion with the marker fill,
// saves it under the old sheet's "_updated" names and shows the completion
// box. Returns the changes and the old sheet's file name. Every failure is
// an exception that names its cause; a failure before saving writes nothing,
// and outputs that would replace an input (or each other) are refused then.
// A named page's path is the caller's to check first, with checkReportTarget.
RateDifferenceResult comp(Dialogs& dialogs, const RateReportRequest& report = {});

}  // namespace ratedesk
