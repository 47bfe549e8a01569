#pragma once

#include <string_view>

#include "workbook/Workbook.h"

namespace ratedesk::workbook::xls {

// Reads a legacy Excel workbook: a compound file (OLE2/CFB) holding a BIFF
// "Workbook" or "Book" stream, or a bare BIFF stream. Throws WorkbookError.
Workbook readXls(std::string_view bytes);

}  // namespace ratedesk::workbook::xls
