#include "workbook/xls/XlsReader.h"

#include "workbook/WorkbookError.h"

namespace ratedesk::workbook::xls {

Workbook readXls(std::string_view) { throw WorkbookError("reading .xls is not built yet"); }

}  // namespace ratedesk::workbook::xls
