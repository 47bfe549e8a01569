#pragma once

#include <functional>
#include <memory>

#include "robot/input/SyntheticInput.h"

namespace ratedesk {

// The synthetic input of the platform the program runs on: XTest on X11,
// SendInput on Windows. Throws SyntheticInputError saying why none can work
// here (no X display, a Wayland session without X, no XTest extension).
std::unique_ptr<SyntheticInput> openPlatformInput();

#ifdef _WIN32
// Windows' integrity levels (the mandatory label's RID: 0x2000 medium, 0x3000
// high, as a program run as administrator has) of this program and of the
// process whose window lies at a screen position.
struct IntegrityLevels {
    unsigned long own = 0;
    unsigned long target = 0;
};
using IntegrityQuery = std::function<IntegrityLevels(PixelPosition)>;

// SendInput with another answer to the integrity query (the tests').
std::unique_ptr<SyntheticInput> openWindowsInput(IntegrityQuery query);
#endif

}  // namespace ratedesk
