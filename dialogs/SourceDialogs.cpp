/*
 * Builds the open-file request for each tool's source dialog, asks for a path through the owner
 * window and opens the workbook that was chosen. A cancelled dialog travels on as an empty path:
 * the progress text skips it, and opening turns it into an exception.
 */
#include "dialogs/SourceDialogs.h"

#include <stdexcept>

#include "template/OutputNames.h"
#include "workbook/Files.h"

namespace ratedesk {

namespace {

const FileFilter kXls{"excel files", "*.xls"};
const FileFilter kXlsx{"excel files", "*.xlsx"};
const FileFilter kAll{"all files", "*.*"};

}  // namespace

FileRequest excelFileRequest(std::string title, ExcelFilters filters, std::string startFolder) {
    if (filters == ExcelFilters::XlsAndXlsx)
        return {std::move(title), {kXls, kXlsx, kAll}, std::move(startFolder)};
    return {std::move(title), {kXls, kAll}, std::move(startFolder)};
}

FileRequest sourceFileRequest(SourceDialog dialog) {
    switch (dialog) {
        case SourceDialog::OldRates:
            return excelFileRequest("Select Old Excel File");
        case SourceDialog::NewRates:
            return excelFileRequest("Select New Excel File");
        case SourceDialog::RateFeeding:
            return excelFileRequest("Select excel file", ExcelFilters::Xls, "C:/");
    }
    // Reached only with a value that is none of the enumerators, since each of those returns
    // inside the switch.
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
    // Tested before the path is used, so that a cancelled dialog gets its own message and not an
    // error about a file.
    if (path.empty()) throw std::runtime_error("the file dialog was cancelled: no file was chosen");
    return workbook::openWorkbook(workbook::fileSystemPath(path));
}

}  // namespace ratedesk
