/*
 * Works out from a workbook's cells which carrier's rate sheet it is. recognise first asks
 * ownOutput whether a converter wrote the workbook and stops there if so; otherwise it runs the
 * layout check of each declared carrier and sorts the carriers into those that fit and reasons why
 * the others do not. The file name comes in when several fit. Recognition turns the outcome into
 * one carrier or a one-line refusal, while hasOwnOutputName judges by the name alone, without a
 * workbook.
 */
#include "carriers/CarrierRecognition.h"

#include <exception>

#include "template/LabelScan.h"
#include "template/OutputNames.h"
#include "template/RateTemplate.h"
#include "workbook/TextCodes.h"

namespace ratedesk {

namespace {

using workbook::Sheet;
using workbook::Workbook;

std::optional<OwnOutput> ownOutput(const Workbook& book) {
    if (book.sheetCount() == 0) return std::nullopt;
    const Sheet& first = book.sheet(0);
    // The width is tested before the loop, so holdsLabel is not asked about a column the sheet
    // lacks; the loop ends at the first heading that differs.
    bool filled = first.rows() > 0 && first.cols() >= kTemplateHeadings.size();
    for (std::size_t col = 0; filled && col < kTemplateHeadings.size(); ++col)
        filled = holdsLabel(first, 0, col, kTemplateHeadings[col]);
    if (filled) return OwnOutput::Filled;
    // Our CubicValues workbooks have one sheet and no heading; their
    // container columns (or HSUD's legend) give them away.
    if (book.sheetCount() != 1 || book.format() != workbook::WorkbookFormat::Xlsx)
        return std::nullopt;
    for (const CarrierDeclaration& declared : carrierDeclarations())
        if (declared.ownCubicValues(first)) return OwnOutput::CubicValues;
    return std::nullopt;
}

// The table's commands are lower case, so lowering the name makes the search ignore case. With
// HSUD and MSC fitting, "Rates MSC.xls" gives MSC; a name holding both commands, or neither, gives
// none.
std::optional<Carrier> namedAmong(const std::vector<Carrier>& fitting, std::string_view fileName) {
    const std::string name = workbook::asciiLower(fileName);
    std::optional<Carrier> named;
    for (const Carrier carrier : fitting) {
        if (name.find(carrierCommand(carrier)) == std::string::npos) continue;
        if (named) return std::nullopt;  // the name names two of them
        named = carrier;
    }
    return named;
}

}  // namespace

std::optional<Carrier> Recognition::carrier() const {
    if (fitting.size() == 1) return fitting.front();
    return chosenByName;
}

// Meant for when carrier() gives none: a filled fitting list is worded as a tie that the name did
// not settle.
std::string Recognition::explanation() const {
    std::string text;
    if (ownOutput) {
        text = ownOutput == OwnOutput::Filled ? "a Filled workbook of ours"
                                              : "a CubicValues workbook of ours";
        return text + ", not a carrier's rate sheet";
    }
    if (fitting.empty()) {
        text = "no carrier's layout fits";
    } else {
        text = "the layouts of several carriers fit (";
        for (std::size_t i = 0; i < fitting.size(); ++i)
            text += (i ? ", " : "") + std::string(carrierTitle(fitting[i]));
        text += ") and the file name names none of them";
    }
    for (const std::string& reason : reasons) text += "; " + reason;
    return text;
}

Recognition recognise(const Workbook& book, std::string_view fileName) {
    Recognition answer;
    answer.ownOutput = ownOutput(book);
    if (answer.ownOutput) return answer;
    for (const CarrierDeclaration& declared : carrierDeclarations()) {
        const Carrier carrier = declared.carrier;
        std::optional<std::string> problem;
        // A finder's exception counts as this carrier not fitting, so the carriers after it are
        // still tried.
        try {
            problem = declared.layout(book);
        } catch (const std::exception& e) {
            problem = e.what();
        }
        if (problem)
            answer.reasons.push_back(std::string(carrierTitle(carrier)) + ": " + *problem);
        else
            answer.fitting.push_back(carrier);
    }
    if (answer.fitting.size() > 1) answer.chosenByName = namedAmong(answer.fitting, fileName);
    return answer;
}

bool hasOwnOutputName(std::string_view fileName) {
    const auto holds = [&](std::string_view mark) {
        return fileName.find(mark) != std::string_view::npos;
    };
    // The rate difference finder's names add kUpdatedPart to a converter's.
    if (holds(kUpdatedPart)) return true;
    for (const CarrierDeclaration& declared : carrierDeclarations())
        if (holds(declared.outputs.filledPart) || holds(declared.outputs.cubicValuesPart))
            return true;
    return false;
}

}  // namespace ratedesk
