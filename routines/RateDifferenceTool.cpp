#include "routines/RateDifferenceTool.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "carriers/HyundaiConverter.h"
#include "compare/RateChangeReport.h"
#include "compare/RateComparison.h"
#include "dialogs/Boxes.h"
#include "dialogs/SourceDialogs.h"
#include "output/Saving.h"
#include "routines/ConverterSteps.h"
#include "template/OutputNames.h"
#include "workbook/Files.h"
#include "workbook/Workbook.h"
#include "workbook/writer/ReplacingFile.h"

namespace ratedesk {

namespace {

// One sheet of the comparison, converted and kept in memory.
struct ConvertedSheet {
    std::unique_ptr<OwnerWindow> owner;
    HyundaiConversion conversion;  // the Filled and CubicValues workbooks
    OutputNames names;             // formed for both sheets, saved only for the old one
    std::string path;
    std::string fileName;  // the last component of the chosen path
};

// The Hyundai conversion inside the comparison: its dialog's title says
// which sheet it asks for. Nothing is saved and no box is shown.
ConvertedSheet Excel_Hyunday(Dialogs& dialogs, SourceDialog which) {
    ConvertedSheet sheet;
    sheet.owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    sheet.path = chooseSheet(dialogs, *sheet.owner, sourceFileRequest(which));
    const workbook::Workbook book = openChosenWorkbook(sheet.path);
    sheet.conversion = convertHyundai(book.sheet(0), book.dateSystem(), HyundaiVariant::Comparison,
                                      dialogs.progress());
    sheet.names = comparisonOutputNames(sheet.path);
    sheet.fileName = std::string(lastPathComponent(sheet.path));
    return sheet;
}

std::runtime_error reportError(const std::string& path, const std::exception& cause) {
    return std::runtime_error("cannot write the rate-change report " + path + ": " + cause.what());
}

// Saved as the workbooks are: an old page stays whole until the new one is.
void writeReport(const std::string& path, const std::string& page) {
    try {
        workbook::replaceFile(workbook::fileSystemPath(path), page);
    } catch (const workbook::WorkbookError& e) {
        throw reportError(path, e);
    }
}

std::string changeCountText(std::size_t changes) {
    if (changes == 0) return "No rate changed.";
    return std::to_string(changes) + (changes == 1 ? " rate changed." : " rates changed.");
}

// The job is done and recorded whatever happens here, so a page that
// cannot be written or opened is a warning, not a failure.
void offerReport(Dialogs& dialogs, OwnerWindow& owner, const ConvertedSheet& oldSheet,
                 const ConvertedSheet& newSheet, const RateDifferenceResult& result) {
    if (!owner.offerChoice(kRateReportTitle, changeCountText(result.differences.size()),
                           kShowReportChoice))
        return;
    const std::string path = rateReportName(oldSheet.path);
    try {
        const std::string inputs[] = {oldSheet.path, newSheet.path};
        const std::string outputs[] = {oldSheet.names.filled, oldSheet.names.cubicValues, path};
        refuseOverwriting(inputs, outputs);
        writeReport(path,
                    rateChangeReport(oldSheet.fileName, newSheet.fileName, result.differences));
    } catch (const std::exception& e) {
        owner.showBox(BoxKind::Warning, kRateReportTitle, e.what());
        return;
    }
    if (!dialogs.openInBrowser(path))
        owner.showBox(BoxKind::Warning, kRateReportTitle,
                      "No browser could be started. The report is saved as " + fullPathText(path));
}

}  // namespace

std::string rateReportName(std::string_view oldSourcePath) {
    return outputBase(oldSourcePath) + "_rate_changes.html";
}

void checkReportTarget(const std::string& path) {
    if (path.empty()) throw std::runtime_error("the rate-change report needs a file name");
    try {
        // The folder takes a file of ours, and nothing is in the page's way.
        const workbook::ReplacingFile probe(workbook::fileSystemPath(path));
        workbook::checkReplaceable(workbook::fileSystemPath(path));
    } catch (const workbook::WorkbookError& e) {
        throw reportError(path, e);
    }
}

RateDifferenceResult comp(Dialogs& dialogs, const RateReportRequest& report) {
    ConvertedSheet oldSheet = Excel_Hyunday(dialogs, SourceDialog::OldRates);
    const ConvertedSheet newSheet = Excel_Hyunday(dialogs, SourceDialog::NewRates);
    const std::string inputs[] = {oldSheet.path, newSheet.path};
    std::vector<std::string> outputs = {oldSheet.names.filled, oldSheet.names.cubicValues};
    if (report.path) outputs.push_back(*report.path);
    refuseOverwriting(inputs, outputs);
    dialogs.showProgress("Comparing the rates of " + oldSheet.fileName + " and " +
                         newSheet.fileName + "\u2026");
    RateDifferenceResult result{
        compareRates(oldSheet.conversion, newSheet.conversion, dialogs.progress()),
        oldSheet.fileName};
    dialogs.progress().checkStop();
    // A page asked for by name is one of the job's outputs: saved with the
    // workbooks, all three or none.
    std::vector<PageOutput> pages;
    std::string page;
    if (report.path) {
        page = rateChangeReport(oldSheet.fileName, newSheet.fileName, result.differences);
        pages.push_back({*report.path, page});
    }
    saveOutputs(oldSheet.conversion.filled, oldSheet.conversion.cubicValues, oldSheet.names, inputs,
                pages);
    showCompletionBox(*oldSheet.owner);
    if (!report.path) offerReport(dialogs, *oldSheet.owner, oldSheet, newSheet, result);
    return result;
}

}  // namespace ratedesk
