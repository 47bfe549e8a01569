#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "check/ImportCheck.h"
#include "template/Dialogs.h"
#include "template/OutputNames.h"
#include "template/UnresolvedTexts.h"

namespace ratedesk {

inline constexpr std::string_view kImportCheckTitle = "Import Check";

// The errors of a check that the mismatch warning has not already told: a
// marked place once the warning was shown, a place whose text it named.
std::vector<check::Problem> errorsBeyondNamed(std::span<const check::Problem> problems,
                                              std::span<const UnresolvedText> named);

// "3 rows would be refused by the import"; nothing when there is no error.
std::optional<std::string> importCheckText(std::span<const check::Problem> errors);

// After a conversion's own boxes: reads the saved outputs back as the import
// will, and when it would refuse rows beyond the places the mismatch warning
// named, says so in one warning box with the problems as its details.
// Nothing when it would take every row.
void showImportCheckBox(OwnerWindow& owner, const OutputNames& outputs,
                        std::span<const UnresolvedText> named);

}  // namespace ratedesk
