#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "dialogs/Dialogs.h"
#include "robot/feeding/RobotEnvironment.h"
#include "robot/input/SyntheticInput.h"

namespace ratedesk {

struct RateFeedingResult {
    long long typedCount = 0;  // values typed in the loop
};

// The two reference points on the 1366 x 768 reference screen.
inline constexpr ScreenPoint kPoint3{60, 287};   // clicked before the arrow presses
inline constexpr ScreenPoint kPoint4{728, 365};  // clicked just before the value is typed
inline constexpr ScreenSize kReferenceScreen{1366, 768};

// A reference point on a real screen: (x * W / 1366, y * H / 768), not rounded.
ScreenPoint scaledPoint(ScreenPoint reference, ScreenSize screen);

// A person moved the pointer into the top-left corner to stop the run.
class RobotStopped : public std::runtime_error {
  public:
    RobotStopped();
};

// True when the pointer is within 2 pixels of the screen's top-left corner.
bool inStopCorner(PixelPosition pointer);

// How to stop a run, for whoever watches it.
inline constexpr std::string_view kStopReminder =
    "To stop, move the pointer into the top-left corner.";
// "4 of 13 values typed. To stop, move the pointer into the top-left corner."
std::string robotProgressText(long long typed, long long total);

// The rate feeding robot: asks for a workbook, then types the header values
// A1 to A3 and the column values A4 down to the sheet's last row into the
// screen at point 3 and point 4, and shows the completion box. Returns how
// many column values it typed. Every failure is an exception and ends the
// run at the failing step; so does the pointer in the stop corner, checked
// before every step.
RateFeedingResult CargoWiseRPA(Dialogs& dialogs, RobotEnvironment& robot);

}  // namespace ratedesk
