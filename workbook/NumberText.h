#pragma once

#include <string>

#include "workbook/CellValue.h"

namespace ratedesk::workbook {

// The shortest decimal text that reads back to the same double, with ".0"
// for whole numbers: 150 -> "150.0", 0.1 -> "0.1", 1e+20 -> "1e+20".
std::string numberText(double value);

// A value as text: text unchanged, a number (a date too) as its number text.
std::string valueText(const CellValue& value);
std::string valueText(const CellView& value);

}  // namespace ratedesk::workbook
