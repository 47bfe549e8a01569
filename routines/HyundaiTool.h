#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "dialogs/Dialogs.h"
#include "dialogs/SourceDialogs.h"
#include "routines/ToolResult.h"
#include "template/OutputNames.h"

namespace ratedesk {

// The clock the elapsed time is taken from; tests hand in their own.
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// Asks for a Hyundai rate sheet, converts it, saves the Filled and
// CubicValues workbooks beside it (named outputs, when given) and shows the completion box.
// Every failure is an exception that names its cause.
HyundaiResult Excel_Hyunday(Dialogs& dialogs, const SteadyClock& clock = {},
                            const OpenChosen& open = openChosenWorkbook,
                            const std::optional<OutputNames>& outputs = std::nullopt);

}  // namespace ratedesk
