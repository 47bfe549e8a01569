#pragma once

#include <optional>

#include "dialogs/Dialogs.h"
#include "dialogs/SourceDialogs.h"
#include "routines/ToolResult.h"
#include "template/OutputNames.h"

namespace ratedesk {

// Asks for a HAPAG rate sheet, converts it against port_codes.xlsx in the
// working directory, saves the Filled and CubicValues workbooks beside it (named outputs, when
// given), warns of unresolved ports of loading and shows the completion box. Every failure is an
// exception that names its cause.
HapagResult Excel_HAPAG(Dialogs& dialogs, const OpenChosen& open = openChosenWorkbook,
                        const std::optional<OutputNames>& outputs = std::nullopt);

}  // namespace ratedesk
