#pragma once

#include <optional>
#include <variant>

#include "dialogs/Dialogs.h"
#include "dialogs/SourceDialogs.h"
#include "routines/ToolResult.h"
#include "template/OutputNames.h"

namespace ratedesk {

// UnrecordedConversion when the conversion completed; HandledFailure once the failure
// box has been shown.
using MscResult = std::variant<UnrecordedConversion, HandledFailure>;

// Asks for an MSC rate workbook, converts its fourth and sixth sheets
// against port_codes.xlsx in the working directory, saves the Filled and
// Cubicval workbooks beside it (named outputs, when given) and shows the completion box. Any
// failure ends in the information box "Process Status" / "Error File Type" instead; nothing
// escapes.
MscResult MSC(Dialogs& dialogs, const OpenChosen& open = openChosenWorkbook,
              const std::optional<OutputNames>& outputs = std::nullopt);

}  // namespace ratedesk
