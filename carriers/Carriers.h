#pragma once

// Every carrier declared once. Recognition, the file dialogs, the tool
// table, the job records, batches and the usage text all read this table;
// the layers above add their part per carrier (app/jobs/CarrierTools.cpp:
// record, tool routine, batch counts) and check that none is left out.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dialogs/Dialogs.h"
#include "template/OutputNames.h"
#include "workbook/Workbook.h"

namespace ratedesk {

enum class Carrier { Hyundai, OOCL, HSUD, HAPAG, MSC };

// Nothing when the workbook has the carrier's layout, else why not; the
// anchor finders throw their cause, and that cause is the reason too.
using LayoutCheck = std::optional<std::string> (*)(const workbook::Workbook& book);
// True for the one sheet of a CubicValues workbook this carrier's
// converter writes (they have no heading; their first cells give them away).
using CubicValuesCheck = bool (*)(const workbook::Sheet& sheet);

// True when a line of a conversion is this carrier's converter's: told from
// the line's Filled row (its 25 template cells), the CubicValues sheet and
// the line's row there, by cells only that converter writes so. Tried in the
// order of the declarations.
using ConversionLineCheck = bool (*)(std::span<const workbook::CellValue> filledRow,
                                     const workbook::Sheet& cubicValues, std::size_t cubicRow);

struct CarrierDeclaration {
    Carrier carrier;
    std::string_view title;    // "HSUD": reasons, batch lines, "HSUD converter"
    std::string_view command;  // "hsud": "convert hsud", and the file name's mark
    std::string_view button;   // object name in UserInterface.ui
    std::string_view tooltip;
    std::string_view dialogTitle;  // "Select HSUD Excel Sheet"
    bool dialogOffersXlsx;         // a "*.xlsx" filter after the "*.xls" one
    LayoutCheck layout;            // the marks its converter starts from
    CubicValuesCheck ownCubicValues;
    ConversionLineCheck wroteLine;  // `ratedesk changes` tells a conversion's carrier so
    OutputNaming outputs;  // the two workbooks its converter saves for a sheet: outputs(path)
};

// In the order of the main window's buttons.
std::span<const CarrierDeclaration> carrierDeclarations();
const CarrierDeclaration& carrierDeclaration(Carrier carrier);

std::string_view carrierTitle(Carrier carrier);
std::string_view carrierCommand(Carrier carrier);
// The carrier of "convert NAME"; none for any other name.
std::optional<Carrier> carrierOfCommand(std::string_view name);

// The carrier's source-file dialog.
FileRequest carrierFileRequest(Carrier carrier);

}  // namespace ratedesk
