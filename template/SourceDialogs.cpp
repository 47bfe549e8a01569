/*
 * Describes each tool's source-file dialog and carries the user's choice on to the workbook.
 * askSourcePath returns the chosen path, tellConverting announces it, and openChosenWorkbook opens
 * it. A cancelled dialog travels along this path as an empty text, which is ignored by the
 * progress message and turned into an exception at opening.
 */
#include "template/SourceDialogs.h"

#include <stdexcept>

#include "template/OutputNames.h"
#include "workbook/platform/NativeFiles.h"

namespace ratedesk {

namespace {

const FileFilter kXls{"excel files", "*.xls"};
const FileFilter kXlsx{"excel files", "*.xlsx"};
const FileFilter kAll{"all files", "*.*"};

// The .xls filter goes first because the first one is preselected.
FileRequest xlsRequest(std::string title, std::string startFolder = "/") {
    return {std::move(title), {kXls, kAll}, std::move(startFolder)};
}

}  // namespace

FileRequest sourceFileRequest(SourceDialog dialog) {
    switch (dialog) {
        case SourceDialog::Hyundai:
            return xlsRequest("Select Hyundai Excel Sheet");
        case SourceDialog::OOCL:
            return xlsRequest("Select OOCL excel file");
        case SourceDialog::HSUD:
            return xlsRequest("Select HSUD Excel Sheet");
        case SourceDialog::HAPAG:
            // Built by hand, since xlsRequest has no place for the .xlsx filter.
            return {"Select HAPAG Excel Sheet", {kXls, kXlsx, kAll}, "/"};
        case SourceDialog::MSC:
            return xlsRequest("Select MSC's Excel Sheet");
        case SourceDialog::OldRates:
            return xlsRequest("Select Old Excel File");
        case SourceDialog::NewRates:
            return xlsRequest("Select New Excel File");
        case SourceDialog::RateFeeding:
            return xlsRequest("Select excel file", "C:/");
    }
    // Reached only by a value that is no enumerator; leaving out a default label lets compilers
    // warn when a new enumerator has no case.
    return {};
}

std::string askSourcePath(OwnerWindow& owner, SourceDialog dialog) {
    return owner.askOpenFile(sourceFileRequest(dialog));
}

void tellConverting(Dialogs& dialogs, std::string_view path) {
    if (!path.empty())
        dialogs.showProgress("Converting " + std::string(lastPathComponent(path)) + "\u2026");
}

workbook::Workbook openChosenWorkbook(std::string_view path) {
    if (path.empty()) throw std::runtime_error("the file dialog was cancelled: no file was chosen");
    return workbook::openWorkbook(workbook::fileSystemPath(path));
}

}  // namespace ratedesk
