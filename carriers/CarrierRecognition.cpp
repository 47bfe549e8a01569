#include "carriers/CarrierRecognition.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "carriers/HapagConverter.h"
#include "carriers/HsudConverter.h"
#include "carriers/HyundaiConverter.h"
#include "carriers/MscConverter.h"
#include "carriers/OoclConverter.h"
#include "template/LabelScan.h"
#include "template/OutputNames.h"
#include "template/RateTemplate.h"

namespace ratedesk {

namespace {

using workbook::Sheet;
using workbook::Workbook;

// A carrier's check: returns nothing when the layout is there, else why not.
// The anchor finders throw their cause; that cause is the reason.
using LayoutCheck = std::optional<std::string> (*)(const Workbook&);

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

constexpr std::array<std::pair<Carrier, LayoutCheck>, 5> kLayoutChecks{{
    {Carrier::Hyundai, hyundaiLayout},
    {Carrier::OOCL, ooclLayout},
    {Carrier::HSUD, hsudLayout},
    {Carrier::HAPAG, hapagLayout},
    {Carrier::MSC, mscLayout},
}};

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

std::optional<OwnOutput> ownOutput(const Workbook& book) {
    if (book.sheetCount() == 0) return std::nullopt;
    const Sheet& first = book.sheet(0);
    bool filled = first.rows() > 0 && first.cols() >= kTemplateHeadings.size();
    for (std::size_t col = 0; filled && col < kTemplateHeadings.size(); ++col)
        filled = holdsLabel(first, 0, col, kTemplateHeadings[col]);
    if (filled) return OwnOutput::Filled;
    // Our CubicValues workbooks have one sheet and no heading; their
    // container columns (or HSUD's legend) give them away.
    if (book.sheetCount() != 1 || book.format() != workbook::WorkbookFormat::Xlsx)
        return std::nullopt;
    constexpr std::size_t B = 1, C = 2, D = 3, K = 10;
    if (startsWithContainers(first, C, {"20Gp", "40Gp", "40HC"}) ||  // Hyundai
        startsWithContainers(first, B, {"20Gp", "40Gp", "40Hc"}) ||  // OOCL
        textAt(first, 0, K, kHsudLegend[0]))
        return OwnOutput::CubicValues;
    for (const std::string_view container : {"20GP", "40GP", "40HC", "20RE", "40RE"})
        if (textAt(first, 0, D, container) && first.cols() == 6) return OwnOutput::CubicValues;
    return std::nullopt;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::optional<Carrier> namedAmong(const std::vector<Carrier>& fitting, std::string_view fileName) {
    const std::string name = lowerCase(fileName);
    std::optional<Carrier> named;
    for (const Carrier carrier : fitting) {
        if (name.find(carrierCommand(carrier)) == std::string::npos) continue;
        if (named) return std::nullopt;  // the name names two of them
        named = carrier;
    }
    return named;
}

}  // namespace

std::string_view carrierTitle(Carrier carrier) {
    for (const CarrierName& name : kCarrierNames)
        if (name.carrier == carrier) return name.title;
    return "?";
}

std::string_view carrierCommand(Carrier carrier) {
    for (const CarrierName& name : kCarrierNames)
        if (name.carrier == carrier) return name.command;
    return "?";
}

std::optional<Carrier> Recognition::carrier() const {
    if (fitting.size() == 1) return fitting.front();
    return chosenByName;
}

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
    for (const auto& [carrier, check] : kLayoutChecks) {
        std::optional<std::string> problem;
        try {
            problem = check(book);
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
    for (const std::string_view mark :
         {kFilledPart, kCubicValuesPart, kMscCubicValuesPart, kUpdatedPart})
        if (fileName.find(mark) != std::string_view::npos) return true;
    return false;
}

}  // namespace ratedesk
