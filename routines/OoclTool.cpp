/*
 * Runs one OOCL conversion in a straight line, saving the converted pair of workbooks before the
 * mismatch and completion boxes appear, so an exception from the conversion or the save leaves
 * both boxes unshown.
 */
#include "routines/OoclTool.h"

#include "carriers/Carriers.h"
#include "carriers/OoclConverter.h"
#include "dialogs/Boxes.h"
#include "routines/ConverterSteps.h"
#include "template/OutputNames.h"
#include "workbook/Workbook.h"

namespace ratedesk {

OoclResult Excel_OOCL(Dialogs& dialogs, const OpenChosen& open,
                      const std::optional<OutputNames>& outputs) {
    const auto owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::string path = chooseSheet(dialogs, *owner, carrierFileRequest(Carrier::OOCL));
    // Loaded ahead of the rate workbook, so a port table that cannot be read ends the run first.
    const PortCodeTable ports = workingPortTable(PortNameForm::WholeText);
    const workbook::Workbook book = open(path);

    OoclConversion conversion = convertOocl(book, ports, dialogs.progress());

    saveConversion(dialogs.progress(), path, conversion.filled, conversion.cubicValues,
                   outputNamesOf(outputs, carrierDeclaration(Carrier::OOCL).outputs, path),
                   PortTableUse::Read);
    showMismatchWarning(*owner, conversion.podMismatches, conversion.polMismatches,
                        conversion.unresolved, kOoclUnresolvedHeading);
    completeConversion(*owner, conversion.filled, conversion.cubicValues, conversion.unresolved);
    // Comes last because it moves the unresolved list out of conversion, and both boxes above
    // still read it.
    return mismatchResult<OoclResult>(converterFileName(path), conversion);
}

}  // namespace ratedesk
