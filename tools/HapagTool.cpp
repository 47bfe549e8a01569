/*
 * Runs one HAPAG conversion from the file dialog to the result: the chosen workbook and the port
 * code table go into convertHapag, its two workbooks are saved, and the boxes follow. Nothing is
 * caught here, so an exception in any step skips all later ones.
 */
#include "tools/HapagTool.h"

#include "carriers/HapagConverter.h"
#include "template/Boxes.h"
#include "template/OutputNames.h"
#include "template/PortCodes.h"
#include "template/Saving.h"
#include "template/SourceDialogs.h"
#include "tools/ImportCheckBox.h"
#include "workbook/Workbook.h"

namespace ratedesk {

HapagResult Excel_HAPAG(Dialogs& dialogs, const OpenChosen& open) {
    // The Filled and CubicValues workbooks are made by the conversion itself.
    const auto owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::string path = askSourcePath(*owner, SourceDialog::HAPAG);
    tellConverting(dialogs, path);
    // The sheet below is a reference into this workbook, so the book has to outlive the
    // conversion.
    const workbook::Workbook book = open(path);
    const workbook::Sheet& sheet = book.sheet(0);
    const PortCodeTable portCodes =
        loadPortCodeTable(std::filesystem::path(kPortCodesFile), PortNameForm::FirstComma);

    const HapagConversion conversion = convertHapag(sheet, portCodes);

    const std::string inputs[] = {path, std::string(kPortCodesFile)};
    const OutputNames outputs = converterOutputNames(path);
    saveOutputs(conversion.filled, conversion.cubicValues, outputs, inputs);
    // The 0 stands where Excel_HSUD passes its POD mismatches; this conversion reports only POL
    // mismatches.
    showMismatchWarning(*owner, 0, conversion.polMismatches, conversion.unresolved.list());
    showCompletionBox(*owner);
    showImportCheckBox(*owner, conversion.filled, conversion.cubicValues,
                       conversion.unresolved.list());
    return {converterFileName(path), conversion.lineCount, conversion.polMismatches,
            conversion.unresolved.list()};
}

}  // namespace ratedesk
