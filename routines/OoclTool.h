#pragma once

#include <optional>

#include "dialogs/Dialogs.h"
#include "dialogs/SourceDialogs.h"
#include "routines/ToolResult.h"
#include "template/OutputNames.h"

namespace ratedesk {

// Asks for an OOCL rate sheet, reads port_codes.xlsx of the working
// directory before opening it, converts, saves the Filled and CubicValues
// workbooks beside it (named outputs, when given), warns of unresolved origins and destinations and
// shows the completion box. Every failure is an exception that names its cause.
OoclResult Excel_OOCL(Dialogs& dialogs, const OpenChosen& open = openChosenWorkbook,
                      const std::optional<OutputNames>& outputs = std::nullopt);

}  // namespace ratedesk
