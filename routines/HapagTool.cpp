/*
 * Runs one HAPAG conversion from the file dialog to the closing boxes. The chosen path leads to
 * the open workbook, whose first sheet is converted with the port table, and the result is saved
 * before a box reports on it. The owner window made at the start serves the dialog and the boxes
 * alike.
 */
#include "routines/HapagTool.h"

#include "carriers/Carriers.h"
#include "carriers/HapagConverter.h"
#include "dialogs/Boxes.h"
#include "routines/ConverterSteps.h"
#include "template/OutputNames.h"
#include "workbook/Workbook.h"

namespace ratedesk {

HapagResult Excel_HAPAG(Dialogs& dialogs, const OpenChosen& open,
                        const std::optional<OutputNames>& outputs) {
    // The Filled and CubicValues workbooks are made by the conversion itself.
    const auto owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::string path = chooseSheet(dialogs, *owner, carrierFileRequest(Carrier::HAPAG));
    const workbook::Workbook book = open(path);
    const workbook::Sheet& sheet = book.sheet(0);
    const PortCodeTable portCodes = workingPortTable(PortNameForm::FirstComma);

    const HapagConversion conversion = convertHapag(sheet, portCodes, dialogs.progress());

    saveConversion(dialogs.progress(), path, conversion.filled, conversion.cubicValues,
                   outputNamesOf(outputs, carrierDeclaration(Carrier::HAPAG).outputs, path),
                   PortTableUse::Read);
    // The 0 stands where the HSUD tool passes its podMismatches. The unresolved list shown here
    // goes to completeConversion as well, so the import check does not raise its box for those
    // places alone.
    showMismatchWarning(*owner, 0, conversion.polMismatches, conversion.unresolved.list());
    completeConversion(*owner, conversion.filled, conversion.cubicValues,
                       conversion.unresolved.list());
    return {converterFileName(path), conversion.lineCount, conversion.polMismatches,
            conversion.unresolved.list()};
}

}  // namespace ratedesk
