/*
 * Ties the coordinate checker's tool id to a routine that runs xyz() until it returns and then
 * answers NoRecord.
 */
#include "app/gui/DesktopTools.h"

#include "app/gui/CoordinateChecker.h"

namespace ratedesk {

std::vector<ToolEntry> desktopToolTable() {
    const ProvidedRoutine windows[] = {
        {.id = ToolId::CoordinateChecker,
         .tool =
             [](ToolServices&) {
                 xyz();
                 return ToolResult(NoRecord{});
             }},
    };
    return toolTableWith(windows);
}

}  // namespace ratedesk
