#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "check/ImportCheck.h"
#include "dialogs/Dialogs.h"
#include "template/UnresolvedTexts.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk {

inline constexpr std::string_view kImportCheckTitle = "Import Check";

// The errors of a check that the mismatch warning has not already told: a
// marked place once the warning was shown, a place whose text it named.
std::vector<check::Problem> errorsBeyondNamed(std::span<const check::Problem> problems,
                                              std::span<const UnresolvedText> named);

// "3 rows would be refused by the import", counting every row with an
// error (as `ratedesk check` does); nothing when there is no error beyond
// those the mismatch warning named.
std::optional<std::string> importCheckText(std::span<const check::Problem> errors,
                                           std::span<const UnresolvedText> named);

// After a conversion's own boxes: checks the two workbooks as saved, and when
// the import would refuse rows beyond the places the mismatch warning named,
// says so in one warning box, counting every refused row, with the problems
// as its details. Nothing when
// it would take every row. The workbooks are checked in memory: reading the
// saved files back cost more than the conversion itself on large sheets.
void showImportCheckBox(OwnerWindow& owner, const workbook::NewWorkbook& filled,
                        const workbook::NewWorkbook& cubicValues,
                        std::span<const UnresolvedText> named);

}  // namespace ratedesk
