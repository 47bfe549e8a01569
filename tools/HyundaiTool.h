#pragma once

#include <string>

#include "template/Dialogs.h"

namespace ratedesk {

struct HyundaiResult {
    double elapsedSeconds = 0;  // rounded to 5 places
    std::string outputBase;
    long long lineCount = 0;
};

// Asks for a Hyundai rate sheet, converts it, saves the Filled and
// CubicValues workbooks beside it and shows the completion box.
// Every failure is an exception that names its cause.
HyundaiResult Excel_Hyunday(Dialogs& dialogs);

}  // namespace ratedesk
