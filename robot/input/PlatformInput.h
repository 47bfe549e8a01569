#pragma once

#include <memory>

#include "robot/input/SyntheticInput.h"

namespace ratedesk {

// The synthetic input of the platform the program runs on: XTest on X11,
// SendInput on Windows. Throws SyntheticInputError saying why none can work
// here (no X display, a Wayland session without X, no XTest extension).
std::unique_ptr<SyntheticInput> openPlatformInput();

}  // namespace ratedesk
