/*
 * Takes one HSUD rate sheet from the file dialog through convertHsud to two saved workbooks, then
 * shows the boxes and returns the counts. The steps depend on their order: the boxes come after
 * saveOutputs, so an exception while reading, converting or saving means no completion box.
 */
#include "tools/HsudTool.h"

#include "carriers/HsudConverter.h"
#include "template/Boxes.h"
#include "template/OutputNames.h"
#include "template/PortCodes.h"
#include "template/Saving.h"
#include "template/SourceDialogs.h"
#include "tools/ImportCheckBox.h"
#include "workbook/Workbook.h"

namespace ratedesk {

HsudResult Excel_HSUD(Dialogs& dialogs, const OpenChosen& open) {
    const auto owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::string path = askSourcePath(*owner, SourceDialog::HSUD);
    tellConverting(dialogs, path);
    const workbook::Workbook book = open(path);
    // Only the first sheet is converted; the reference stays valid as long as book lives.
    const workbook::Sheet& sheet = book.sheet(0);
    const PortCodeTable ports =
        loadPortCodeTable(std::filesystem::path(kPortCodesFile), PortNameForm::FirstComma);

    HsudConversion conversion = convertHsud(sheet, ports);

    const std::string inputs[] = {path, std::string(kPortCodesFile)};
    const OutputNames outputs = converterOutputNames(path);
    saveOutputs(conversion.filled, conversion.cubicValues, outputs, inputs);
    showMismatchWarning(*owner, conversion.podMismatches, conversion.polMismatches,
                        conversion.unresolved);
    showCompletionBox(*owner);
    showImportCheckBox(*owner, conversion.filled, conversion.cubicValues, conversion.unresolved);
    // The result is built from the conversion, so it must still be intact here.
    return mismatchResult<HsudResult>(converterFileName(path), conversion);
}

}  // namespace ratedesk
