#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/Dialogs.h"
#include "template/UnresolvedTexts.h"

namespace ratedesk {

inline constexpr std::string_view kStatusBoxTitle = "Process Status";
inline constexpr std::string_view kCompletedText = "Process Completed";
inline constexpr std::string_view kWarningTitle = "Warning";
inline constexpr std::string_view kErrorBoxTitle = "Error";
inline constexpr std::string_view kErrorBoxText = "Invalid Excel File";
inline constexpr std::string_view kMscFailureText = "Error File Type";

// "Process Status" / "Process Completed", information.
void showCompletionBox(OwnerWindow& owner);

// The warning text for the unresolved ports of destination and of loading;
// nothing when both counts are zero.
std::optional<std::string> mismatchWarningText(long long podMismatches, long long polMismatches);

// Shows the "Warning" box when a count is above zero, with the unresolved
// texts under the heading as its details.
void showMismatchWarning(OwnerWindow& owner, long long podMismatches, long long polMismatches,
                         const std::vector<UnresolvedText>& unresolved = {},
                         std::string_view heading = kPortTableHeading);

// "Process Status" / "Error File Type", information, with the cause as its
// details.
void showMscFailureBox(OwnerWindow& owner, std::string_view cause);

}  // namespace ratedesk
