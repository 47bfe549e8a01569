#pragma once

#include <string_view>

#include "workbook/Workbook.h"

namespace ratedesk::workbook::xlsx {

// Reads an OOXML workbook (zip package) from its bytes. Throws WorkbookError.
Workbook readXlsx(std::string_view bytes);

}  // namespace ratedesk::workbook::xlsx
