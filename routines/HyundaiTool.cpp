/*
 * Converts a Hyundai sheet without a port table and times the conversion. The clock can be handed
 * in, which lets a caller fix the elapsed time that ends up in the result.
 */
#include "routines/HyundaiTool.h"

#include <chrono>
#include <cmath>

#include "carriers/Carriers.h"
#include "carriers/HyundaiConverter.h"
#include "routines/ConverterSteps.h"
#include "template/OutputNames.h"
#include "workbook/Workbook.h"

namespace ratedesk {

HyundaiResult Excel_Hyunday(Dialogs& dialogs, const SteadyClock& clock, const OpenChosen& open,
                            const std::optional<OutputNames>& outputs) {
    // An empty std::function tests false, and the steady clock takes its place.
    const SteadyClock now = clock ? clock : [] { return std::chrono::steady_clock::now(); };
    // The Filled and CubicValues workbooks are made by the conversion itself.
    const auto owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::string path = chooseSheet(dialogs, *owner, carrierFileRequest(Carrier::Hyundai));
    const workbook::Workbook book = open(path);
    const workbook::Sheet& sheet = book.sheet(0);

    // Only convertHyundai lies between the two readings: the wait in the file dialog, the opening
    // and the saving are not counted.
    const auto started = now();
    const HyundaiConversion conversion =
        convertHyundai(sheet, book.dateSystem(), HyundaiVariant::Converter, dialogs.progress());
    const std::chrono::duration<double> elapsed = now() - started;

    saveConversion(dialogs.progress(), path, conversion.filled, conversion.cubicValues,
                   outputNamesOf(outputs, carrierDeclaration(Carrier::Hyundai).outputs, path),
                   PortTableUse::NotRead);
    // No warning has named any places here, so the empty list lets every error count towards the
    // import box.
    completeConversion(*owner, conversion.filled, conversion.cubicValues, {});
    // Rounds to five decimals: 1.2345678 s becomes 123456.78, then 123457, then 1.23457.
    return {std::round(elapsed.count() * 1e5) / 1e5, outputBase(path), conversion.lineCount};
}

}  // namespace ratedesk
