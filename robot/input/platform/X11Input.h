#pragma once

#include <memory>
#include <string>

#include "robot/input/SyntheticInput.h"

namespace ratedesk {

// XTest input on the X display of that name (empty: $DISPLAY). Throws
// SyntheticInputError when the display cannot be opened or lacks XTest.
std::unique_ptr<SyntheticInput> openX11Input(const std::string& displayName = {});

}  // namespace ratedesk
