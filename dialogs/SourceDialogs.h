#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "dialogs/Dialogs.h"
#include "workbook/Workbook.h"

namespace ratedesk {

// Whose source-file dialog, for the tools that are not a carrier's
// converter (the carriers declare their own: carriers/Carriers.h).
enum class SourceDialog {
    OldRates,  // rate difference finder, first
    NewRates,  // rate difference finder, second
    RateFeeding,
};

enum class ExcelFilters { Xls, XlsAndXlsx };
// An Excel file dialog: "excel files" (*.xls, then *.xlsx with XlsAndXlsx)
// and "all files", the first one selected.
FileRequest excelFileRequest(std::string title, ExcelFilters filters = ExcelFilters::Xls,
                             std::string startFolder = "/");

// Title, filters (the first one selected) and start folder of a tool's dialog.
FileRequest sourceFileRequest(SourceDialog dialog);

// Asks through the owner window; empty text when cancelled.
std::string askSourcePath(OwnerWindow& owner, SourceDialog dialog);

// "Converting HSUD.xlsx…" while a tool reads and converts the chosen file;
// nothing after a cancelled dialog.
void tellConverting(Dialogs& dialogs, std::string_view path);

// Opens the file a source dialog chose; the empty text of a cancelled dialog
// fails, saying that the dialog was cancelled.
workbook::Workbook openChosenWorkbook(std::string_view path);

// How a tool opens that file: openChosenWorkbook, or, in a batch that has
// read the sheet already to tell its carrier, that workbook handed over.
using OpenChosen = std::function<workbook::Workbook(std::string_view path)>;

}  // namespace ratedesk
