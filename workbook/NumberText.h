#pragma once

#include <string>

namespace ratedesk::workbook {

// The shortest decimal text that reads back to the same double, with ".0"
// for whole numbers: 150 -> "150.0", 0.1 -> "0.1", 1e+20 -> "1e+20".
std::string numberText(double value);

}  // namespace ratedesk::workbook
