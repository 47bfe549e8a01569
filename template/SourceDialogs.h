#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "template/Dialogs.h"
#include "workbook/Workbook.h"

namespace ratedesk {

// Whose source-file dialog.
enum class SourceDialog {
    Hyundai,
    OOCL,
    HSUD,
    HAPAG,
    MSC,
    OldRates,  // rate difference finder, first
    NewRates,  // rate difference finder, second
    RateFeeding,
};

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
