/*
 * Runs the MSC conversion and turns an exception from any of its steps into a HandledFailure
 * instead of passing it on. The failure is shown in a box first, and its cause goes back to the
 * caller; a run that succeeds returns its unresolved places and row count.
 */
#include "routines/MscTool.h"

#include <exception>
#include <memory>
#include <string>

#include "carriers/Carriers.h"
#include "carriers/MscConverter.h"
#include "dialogs/Boxes.h"
#include "routines/ConverterSteps.h"
#include "template/ConversionError.h"
#include "template/OutputNames.h"
#include "workbook/Workbook.h"

namespace ratedesk {

MscResult MSC(Dialogs& dialogs, const OpenChosen& open, const std::optional<OutputNames>& outputs) {
    // Declared outside the try block so that the failure box can still use the window after a step
    // has thrown.
    std::unique_ptr<OwnerWindow> owner;
    std::string cause;
    try {
        owner = dialogs.makeOwnerWindow(OwnerPlacement::NotCentred);
        const std::string path = chooseSheet(dialogs, *owner, carrierFileRequest(Carrier::MSC));
        const workbook::Workbook book = open(path);
        // Its result is not used. Standing before the port table is read, a throw from here is the
        // cause reported, even if the table is missing too.
        findMscFourthBlock(book);
        const PortCodeTable portCodes = getPortSheetValue(std::filesystem::path(kPortCodesFile));
        const MscConversion conversion = convertMsc(book, portCodes);
        saveConversion(dialogs.progress(), path, conversion.filled, conversion.cubicValues,
                       outputNamesOf(outputs, carrierDeclaration(Carrier::MSC).outputs, path),
                       PortTableUse::Read);
        // No mismatch warning has named its unresolved places.
        completeConversion(*owner, conversion.filled, conversion.cubicValues, {});
        return UnrecordedConversion{conversion.unresolved.list(),
                                    static_cast<long long>(conversion.rowsEmitted)};
    } catch (...) {
        // Has to run inside the handler, while the exception is still current. A throw from the
        // closing boxes lands here as well, when both workbooks are already saved.
        cause = currentCause();
    }
    // A second try block keeps a failing box from hiding the first cause: its own cause is
    // appended, and the caller gets both.
    try {
        // Without its owner window (the icon failed) the box still tells the user.
        if (owner)
            showMscFailureBox(*owner, cause);
        else
            dialogs.showDetailedBox(BoxKind::Information, kStatusBoxTitle, kMscFailureText, cause);
    } catch (...) {
        cause += "; the failure box could not be shown: " + currentCause();
    }
    return HandledFailure{cause};
}

}  // namespace ratedesk
