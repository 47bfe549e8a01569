/*
 * Converts an OOCL workbook chosen in a dialog, saves the two resulting workbooks and reports
 * mismatches, completion and the counts. Exceptions pass through to the caller and skip the
 * remaining steps.
 */
#include "tools/OoclTool.h"

#include "carriers/OoclConverter.h"
#include "template/Boxes.h"
#include "template/OutputNames.h"
#include "template/PortCodes.h"
#include "template/Saving.h"
#include "template/SourceDialogs.h"
#include "tools/ImportCheckBox.h"
#include "workbook/Workbook.h"

namespace ratedesk {

OoclResult Excel_OOCL(Dialogs& dialogs, const OpenChosen& open) {
    const auto owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::string path = askSourcePath(*owner, SourceDialog::OOCL);
    tellConverting(dialogs, path);
    // The port table is loaded before the workbook is opened, so a fault in the table is reported
    // first. Names use the WholeText form here, not FirstComma as in the HAPAG and HSUD tools.
    const PortCodeTable ports =
        loadPortCodeTable(std::filesystem::path(kPortCodesFile), PortNameForm::WholeText);
    const workbook::Workbook book = open(path);

    // Receives the whole workbook, not just its first sheet.
    OoclConversion conversion = convertOocl(book, ports);

    const std::string inputs[] = {path, std::string(kPortCodesFile)};
    const OutputNames outputs = converterOutputNames(path);
    saveOutputs(conversion.filled, conversion.cubicValues, outputs, inputs);
    showMismatchWarning(*owner, conversion.podMismatches, conversion.polMismatches,
                        conversion.unresolved, kOoclUnresolvedHeading);
    showCompletionBox(*owner);
    showImportCheckBox(*owner, conversion.filled, conversion.cubicValues, conversion.unresolved);
    return mismatchResult<OoclResult>(converterFileName(path), conversion);
}

}  // namespace ratedesk
