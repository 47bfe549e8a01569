#pragma once

#include <optional>

#include "dialogs/Dialogs.h"
#include "dialogs/SourceDialogs.h"
#include "routines/ToolResult.h"
#include "template/OutputNames.h"

namespace ratedesk {

// Asks for an HSUD rate sheet, converts it against port_codes.xlsx of the
// working directory, saves the Filled and CubicValues workbooks beside it (named outputs, when
// given), warns of unresolved ports and shows the completion box. Every failure is an exception
// that names its cause.
HsudResult Excel_HSUD(Dialogs& dialogs, const OpenChosen& open = openChosenWorkbook,
                      const std::optional<OutputNames>& outputs = std::nullopt);

}  // namespace ratedesk
