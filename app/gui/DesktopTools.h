#pragma once

#include <vector>

#include "app/jobs/ToolTable.h"

namespace ratedesk {

// The desktop program's tool table: the shared one, with the routines of the
// tools that are windows of their own (the coordinate checker).
std::vector<ToolEntry> desktopToolTable();

}  // namespace ratedesk
