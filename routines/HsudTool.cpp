/*
 * Takes an HSUD sheet through choosing, opening, converting, saving and reporting, in that order.
 * Both workbooks are on disk before the mismatch warning appears, and the unresolved places it
 * names are handed on to the import check.
 */
#include "routines/HsudTool.h"

#include "carriers/Carriers.h"
#include "carriers/HsudConverter.h"
#include "dialogs/Boxes.h"
#include "routines/ConverterSteps.h"
#include "template/OutputNames.h"
#include "workbook/Workbook.h"

namespace ratedesk {

HsudResult Excel_HSUD(Dialogs& dialogs, const OpenChosen& open,
                      const std::optional<OutputNames>& outputs) {
    const auto owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::string path = chooseSheet(dialogs, *owner, carrierFileRequest(Carrier::HSUD));
    const workbook::Workbook book = open(path);
    const workbook::Sheet& sheet = book.sheet(0);
    const PortCodeTable ports = workingPortTable(PortNameForm::FirstComma);

    // The conversion is given no progress object, so a stop asked for while it runs takes effect
    // at the check in saveConversion.
    HsudConversion conversion = convertHsud(sheet, ports);

    saveConversion(dialogs.progress(), path, conversion.filled, conversion.cubicValues,
                   outputNamesOf(outputs, carrierDeclaration(Carrier::HSUD).outputs, path),
                   PortTableUse::Read);
    showMismatchWarning(*owner, conversion.podMismatches, conversion.polMismatches,
                        conversion.unresolved);
    completeConversion(*owner, conversion.filled, conversion.cubicValues, conversion.unresolved);
    return mismatchResult<HsudResult>(converterFileName(path), conversion);
}

}  // namespace ratedesk
