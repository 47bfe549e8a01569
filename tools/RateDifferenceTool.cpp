#include "tools/RateDifferenceTool.h"

#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "carriers/HyundaiConverter.h"
#include "compare/RateChangeReport.h"
#include "compare/RateComparison.h"
#include "template/Boxes.h"
#include "template/OutputNames.h"
#include "template/Saving.h"
#include "template/SourceDialogs.h"
#include "workbook/Workbook.h"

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
    sheet.path = askSourcePath(*sheet.owner, which);
    const workbook::Workbook book = openChosenWorkbook(sheet.path);
    sheet.conversion = convertHyundai(book.sheet(0), book.dateSystem(), HyundaiVariant::Comparison);
    sheet.names = comparisonOutputNames(sheet.path);
    sheet.fileName = std::string(lastPathComponent(sheet.path));
    return sheet;
}

void writeReport(const std::string& path, const std::string& page) {
    std::ofstream out(fileSystemPath(path), std::ios::binary | std::ios::trunc);
    out << page;
    out.close();
    if (!out) throw std::runtime_error("cannot write the rate-change report " + path);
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
        writeReport(path,
                    rateChangeReport(oldSheet.fileName, newSheet.fileName, result.differences));
    } catch (const std::exception& e) {
        owner.showBox(BoxKind::Warning, kRateReportTitle, e.what());
        return;
    }
    if (!dialogs.openInBrowser(path))
        owner.showBox(BoxKind::Warning, kRateReportTitle, "No browser could open " + path);
}

}  // namespace

std::string rateReportName(std::string_view oldSourcePath) {
    return outputBase(oldSourcePath) + "_rate_changes.html";
}

RateDifferenceResult comp(Dialogs& dialogs, const RateReportRequest& report) {
    ConvertedSheet oldSheet = Excel_Hyunday(dialogs, SourceDialog::OldRates);
    const ConvertedSheet newSheet = Excel_Hyunday(dialogs, SourceDialog::NewRates);
    RateDifferenceResult result{compareRates(oldSheet.conversion, newSheet.conversion),
                                oldSheet.fileName};
    saveOutputs(oldSheet.conversion.filled, oldSheet.conversion.cubicValues, oldSheet.names);
    // A page asked for by name is one of the job's outputs.
    if (report.path)
        writeReport(*report.path,
                    rateChangeReport(oldSheet.fileName, newSheet.fileName, result.differences));
    showCompletionBox(*oldSheet.owner);
    if (!report.path) offerReport(dialogs, *oldSheet.owner, oldSheet, newSheet, result);
    return result;
}

}  // namespace ratedesk
