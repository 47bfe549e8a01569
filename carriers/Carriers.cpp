#include "carriers/Carriers.h"

#include <array>
#include <stdexcept>

#include "carriers/HapagConverter.h"
#include "carriers/HsudConverter.h"
#include "carriers/HyundaiConverter.h"
#include "carriers/MscConverter.h"
#include "carriers/OoclConverter.h"
#include "dialogs/SourceDialogs.h"
#include "template/LabelScan.h"

namespace ratedesk {

namespace {

using workbook::Sheet;
using workbook::Workbook;

std::optional<std::string> hyundaiLayout(const Workbook& book) {
    const Sheet& sheet = book.sheet(0);
    const HyundaiAnchors anchors = findHyundaiAnchors(sheet);
    if (!anchors.startRow) return "no \"POL\" label on the first sheet";
    if (!anchors.contractNumber) return "no \"S/C NO.\" label on the first sheet";
    findHyundaiEndBound(sheet);
    return std::nullopt;
}

std::optional<std::string> ooclLayout(const Workbook& book) {
    // The converter reads the first sheet's rate lines and the merged cells
    // of the sheet "SB Rates", wherever that stands; so does this.
    const Sheet& sheet = book.sheet(0);
    findOoclHeadingRow(sheet);
    findOoclEndRow(sheet);
    ooclMergedRanges(book);
    return std::nullopt;
}

std::optional<std::string> hsudLayout(const Workbook& book) {
    const Sheet& sheet = book.sheet(0);
    findHsudHeadingRow(sheet);
    findHsudAgreementDate(sheet);
    return std::nullopt;
}

std::optional<std::string> hapagLayout(const Workbook& book) {
    findHapagHeadingRow(book.sheet(0));
    return std::nullopt;
}

std::optional<std::string> mscLayout(const Workbook& book) {
    if (book.sheetCount() <= kMscSixthSheet.sheetIndex)
        return "the workbook has " + std::to_string(book.sheetCount()) +
               (book.sheetCount() == 1 ? " sheet" : " sheets") +
               "; MSC rate lines stand on the fourth and the sixth";
    for (const MscSheetLayout& layout : {kMscFourthSheet, kMscSixthSheet}) {
        const Sheet& sheet = book.sheet(layout.sheetIndex);
        const std::size_t heading = getStartingRow(sheet, "Port(s) of load");
        getEndRow(sheet, heading, layout.portsOfLoading);
        getStartAndEndRows(sheet, "Effective from:");
    }
    return std::nullopt;
}

constexpr std::size_t B = 1, C = 2, D = 3, K = 10;

bool textAt(const Sheet& sheet, std::size_t row, std::size_t col, std::string_view text) {
    return row < sheet.rows() && col < sheet.cols() && holdsLabel(sheet, row, col, text);
}

// The container column of a CubicValues sheet starts with the three
// container texts its converter writes.
bool startsWithContainers(const Sheet& sheet, std::size_t col,
                          const std::array<std::string_view, 3>& containers) {
    for (std::size_t row = 0; row < containers.size(); ++row)
        if (!textAt(sheet, row, col, containers[row])) return false;
    return true;
}

bool hyundaiCubicValues(const Sheet& sheet) {
    return startsWithContainers(sheet, C, {"20Gp", "40Gp", "40HC"});
}
bool ooclCubicValues(const Sheet& sheet) {
    return startsWithContainers(sheet, B, {"20Gp", "40Gp", "40Hc"});
}
bool hsudCubicValues(const Sheet& sheet) { return textAt(sheet, 0, K, kHsudLegend[0]); }
// No mark of HAPAG's CubicValues sheet is looked for.
bool noOwnCubicValues(const Sheet&) { return false; }
bool mscCubicValues(const Sheet& sheet) {
    for (const std::string_view container : {"20GP", "40GP", "40HC", "20RE", "40RE"})
        if (textAt(sheet, 0, D, container) && sheet.cols() == 6) return true;
    return false;
}

constexpr std::array<CarrierDeclaration, 5> kCarriers{{
    {.carrier = Carrier::Hyundai,
     .title = "Hyundai",
     .command = "hyundai",
     .button = "btnHyundai",
     .tooltip = "Excel automation for Hyundai",
     .dialogTitle = "Select Hyundai Excel Sheet",
     .dialogOffersXlsx = false,
     .layout = hyundaiLayout,
     .ownCubicValues = hyundaiCubicValues,
     .outputs = kConverterNaming},
    {.carrier = Carrier::OOCL,
     .title = "OOCL",
     .command = "oocl",
     .button = "btnOOCL",
     .tooltip = "Excel automation for OOCL",
     .dialogTitle = "Select OOCL excel file",
     .dialogOffersXlsx = false,
     .layout = ooclLayout,
     .ownCubicValues = ooclCubicValues,
     .outputs = kConverterNaming},
    {.carrier = Carrier::HSUD,
     .title = "HSUD",
     .command = "hsud",
     .button = "btnHSUD",
     .tooltip = "Excel automation for HSUD",
     .dialogTitle = "Select HSUD Excel Sheet",
     .dialogOffersXlsx = false,
     .layout = hsudLayout,
     .ownCubicValues = hsudCubicValues,
     .outputs = kConverterNaming},
    {.carrier = Carrier::HAPAG,
     .title = "HAPAG",
     .command = "hapag",
     .button = "btnHAPAG",
     .tooltip = "Excel automation for HAPAG",
     .dialogTitle = "Select HAPAG Excel Sheet",
     .dialogOffersXlsx = true,
     .layout = hapagLayout,
     .ownCubicValues = noOwnCubicValues,
     .outputs = kConverterNaming},
    {.carrier = Carrier::MSC,
     .title = "MSC",
     .command = "msc",
     .button = "btnMSC",
     .tooltip = "Excel automation for MSC",
     .dialogTitle = "Select MSC's Excel Sheet",
     .dialogOffersXlsx = false,
     .layout = mscLayout,
     .ownCubicValues = mscCubicValues,
     .outputs = kMscNaming},
}};

}  // namespace

std::span<const CarrierDeclaration> carrierDeclarations() { return kCarriers; }

const CarrierDeclaration& carrierDeclaration(Carrier carrier) {
    for (const CarrierDeclaration& declared : kCarriers)
        if (declared.carrier == carrier) return declared;
    throw std::logic_error("a carrier without a declaration");
}

std::string_view carrierTitle(Carrier carrier) { return carrierDeclaration(carrier).title; }

std::string_view carrierCommand(Carrier carrier) { return carrierDeclaration(carrier).command; }

std::optional<Carrier> carrierOfCommand(std::string_view name) {
    for (const CarrierDeclaration& declared : kCarriers)
        if (declared.command == name) return declared.carrier;
    return std::nullopt;
}

FileRequest carrierFileRequest(Carrier carrier) {
    const CarrierDeclaration& declared = carrierDeclaration(carrier);
    return excelFileRequest(std::string(declared.dialogTitle), declared.dialogOffersXlsx
                                                                   ? ExcelFilters::XlsAndXlsx
                                                                   : ExcelFilters::Xls);
}

}  // namespace ratedesk
