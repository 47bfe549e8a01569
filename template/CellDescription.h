#pragma once

#include <string>

#include "workbook/CellValue.h"

namespace ratedesk {

// What a cell held, for the "found ..." part of a ConversionError:
// an empty cell, the number 5.0, the text "40HC".
std::string describeCell(const workbook::CellView& value);

}  // namespace ratedesk
