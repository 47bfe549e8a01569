/*
 * Holds the table that describes the five carriers, together with the checks its entries point to.
 * A layout check runs the converter's own anchor finders: it returns nothing when the sheet fits,
 * and otherwise returns a reason or lets the finder's exception through. The CubicValues checks
 * look at a sheet's first cells, and the line checks weigh a Filled row, the CubicValues sheet or
 * both. The functions at the end search the table by carrier or by command, so title, command and
 * file dialog come from the same entry.
 */
#include "carriers/Carriers.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <stdexcept>

#include "carriers/HapagConverter.h"
#include "carriers/HsudConverter.h"
#include "carriers/HyundaiConverter.h"
#include "carriers/MscConverter.h"
#include "carriers/OoclConverter.h"
#include "dialogs/SourceDialogs.h"
#include "template/LabelScan.h"
#include "template/RateTemplate.h"

namespace ratedesk {

namespace {

using workbook::CellValue;
using workbook::Sheet;
using workbook::Workbook;

// Missing anchors come back as empty values and are worded as reasons here. The result of
// findHyundaiEndBound is dropped, because the call matters just for the exception it may raise.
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
    // The results of these finders are not needed: getting past all three calls means that the
    // layout fits, and an exception from one of them becomes the reason in recognise.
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

// Sheet indexes count from 0, so the sheet count must be greater than the sixth sheet's index.
// This is tested first because the loop below opens both sheets by index.
std::optional<std::string> mscLayout(const Workbook& book) {
    if (book.sheetCount() <= kMscSixthSheet.sheetIndex)
        return "the workbook has " + std::to_string(book.sheetCount()) +
               (book.sheetCount() == 1 ? " sheet" : " sheets") +
               "; MSC rate lines stand on the fourth and the sixth";
    for (const MscSheetLayout& layout : {kMscFourthSheet, kMscSixthSheet}) {
        const Sheet& sheet = book.sheet(layout.sheetIndex);
        // The heading row has to be found first, since the search for the end row starts from it.
        // Both sheets must pass, as a failure on either one ends the check.
        const std::size_t heading = getStartingRow(sheet, "Port(s) of load");
        getEndRow(sheet, heading, layout.portsOfLoading);
        getStartAndEndRows(sheet, "Effective from:");
    }
    return std::nullopt;
}

// Spreadsheet column letters as indexes counted from 0, so B is 1 and K is 10.
constexpr std::size_t B = 1, C = 2, D = 3, K = 10;

// The bounds are tested before the cell is read, so a sheet too small to hold the cell answers
// false.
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
// The legend's first text in K1 is the whole mark; the container columns are not looked at.
bool hsudCubicValues(const Sheet& sheet) { return textAt(sheet, 0, K, kHsudLegend[0]); }
// No mark of HAPAG's CubicValues sheet is looked for.
bool noOwnCubicValues(const Sheet&) { return false; }
bool mscCubicValues(const Sheet& sheet) {
    for (const std::string_view container : {"20GP", "40GP", "40HC", "20RE", "40RE"})
        if (textAt(sheet, 0, D, container) && sheet.cols() == 6) return true;
    return false;
}

// A cell beyond the sheet's last row or column reads as empty, as in a
// spreadsheet.
CellValue cellAt(const Sheet& sheet, std::size_t row, std::size_t col) {
    if (row >= sheet.rows() || col >= sheet.cols()) return std::string();
    return sheet.cell(row, col);
}

// The comparison is exact, including case, and a cell that holds a number does not match. That is
// why the callers list each spelling they accept.
bool isText(const CellValue& value, std::string_view text) {
    const auto* held = std::get_if<std::string>(&value);
    return held != nullptr && *held == text;
}

bool oneOf(const CellValue& value, std::initializer_list<std::string_view> texts) {
    return std::ranges::any_of(texts, [&](std::string_view t) { return isText(value, t); });
}

constexpr std::size_t A = 0, E = 4, G = 6;

// The two workbooks spell one container differently: "40Hc" in column G of the Filled row, "40HC"
// in column C of CubicValues. Both cells must hold one of their own three texts, but they are not
// compared with each other.
bool hyundaiLine(std::span<const CellValue> filled, const Sheet& cubic, std::size_t row) {
    return oneOf(filled[G], {"20Gp", "40Gp", "40Hc"}) &&
           oneOf(cellAt(cubic, row, C), {"20Gp", "40Gp", "40HC"});
}
// The template's column constants count from 1 and the span from 0, hence the - 1. The CubicValues
// sheet plays no part here.
bool ooclLine(std::span<const CellValue> filled, const Sheet&, std::size_t) {
    return isText(filled[filled::kCarrierOrganisation - 1], "OOCL_WW");
}
// Looks at K1 of the sheet and not at the line, so every line of one workbook gets the same
// answer.
bool hsudLine(std::span<const CellValue>, const Sheet& cubic, std::size_t) {
    return isText(cellAt(cubic, 0, K), kHsudLegend[0]);
}
// HAPAG's converter writes the same container text to both workbooks, in CubicValues to its fourth
// column, which is D. The test for an empty G is needed because a row beyond the sheet reads as
// empty and would otherwise equal an empty G.
bool hapagLine(std::span<const CellValue> filled, const Sheet& cubic, std::size_t row) {
    return !workbook::isEmpty(filled[G]) && cellAt(cubic, row, D) == filled[G];
}
bool mscLine(std::span<const CellValue> filled, const Sheet& cubic, std::size_t row) {
    return cubic.cols() <= 5 && cellAt(cubic, row, B) == filled[A] &&
           cellAt(cubic, row, D) == filled[filled::kStartDate - 1] &&
           cellAt(cubic, row, E) == filled[filled::kExpiryDate - 1];
}

// The order of the entries matters: recognise lists fitting carriers and reasons in it, and where
// several CubicValues checks could accept a sheet, the first one ends the search. A new carrier
// needs an entry here, or carrierDeclaration throws for it.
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
     .wroteLine = hyundaiLine,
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
     .wroteLine = ooclLine,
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
     .wroteLine = hsudLine,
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
     .wroteLine = hapagLine,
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
     .wroteLine = mscLine,
     .outputs = kMscNaming},
}};

}  // namespace

// The span views the constant table, which lives as long as the program, so callers may keep it
// and references to its entries.
std::span<const CarrierDeclaration> carrierDeclarations() { return kCarriers; }

// Searches by value instead of indexing with the enumerator, so the table's order need not follow
// the enum's. The exception means that an enumerator has no entry, which is a programming error
// and not a matter of input.
const CarrierDeclaration& carrierDeclaration(Carrier carrier) {
    for (const CarrierDeclaration& declared : kCarriers)
        if (declared.carrier == carrier) return declared;
    throw std::logic_error("a carrier without a declaration");
}

std::string_view carrierTitle(Carrier carrier) { return carrierDeclaration(carrier).title; }

std::string_view carrierCommand(Carrier carrier) { return carrierDeclaration(carrier).command; }

// The match is exact and sees case: "hsud" gives HSUD, while "HSUD" gives none.
std::optional<Carrier> carrierOfCommand(std::string_view name) {
    for (const CarrierDeclaration& declared : kCarriers)
        if (declared.command == name) return declared.carrier;
    return std::nullopt;
}

// As the table stands, HAPAG is the one carrier whose dialog offers both file kinds; the other
// four get the Xls filter.
FileRequest carrierFileRequest(Carrier carrier) {
    const CarrierDeclaration& declared = carrierDeclaration(carrier);
    return excelFileRequest(std::string(declared.dialogTitle), declared.dialogOffersXlsx
                                                                   ? ExcelFilters::XlsAndXlsx
                                                                   : ExcelFilters::Xls);
}

}  // namespace ratedesk
