#include "workbook/xlsx/XlsxReader.h"

#include "workbook/WorkbookError.h"

namespace ratedesk::workbook::xlsx {

Workbook readXlsx(std::string_view) { throw WorkbookError("reading .xlsx is not built yet"); }

}  // namespace ratedesk::workbook::xlsx
