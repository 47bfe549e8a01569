#pragma once

#include <variant>

#include "tools/HyundaiTool.h"

namespace ratedesk {

// What a recorded tool hands back to its job run; one alternative per tool.
using ToolResult = std::variant<HyundaiResult>;

}  // namespace ratedesk
