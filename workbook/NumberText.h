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

// For texts people read: 150 rather than the cell's 150.0, 0.1 as 0.1.
std::string plainNumberText(double value);
// Text unchanged, a number as its plain number text.
std::string plainValueText(const CellValue& value);

}  // namespace ratedesk::workbook
