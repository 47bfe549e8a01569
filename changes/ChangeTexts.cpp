/*
 * Words lanes, dates and rate changes as plain text for people. laneText and validityText build on
 * laneDetails and dateText, and changeLine joins them into one line per change, while countsText
 * sums up the whole comparison. Day numbers mean nothing without their workbook's date system, so
 * each date is passed along with the system of the side it came from.
 */
#include "changes/ChangeTexts.h"

#include <cmath>

#include "output/HtmlPage.h"
#include "template/RateTemplate.h"
#include "workbook/NumberText.h"

namespace ratedesk::changes {

namespace {

using workbook::CellValue;

// Origin, destination and container are named on their own; Mode, Curr.,
// Cont.Class and Srv.Lvl. are the same on every line.
bool namedApart(std::size_t column) {
    // These are column numbers of the rate template, the same numbering that line.cell and
    // kTemplateHeadings use.
    return column == 0 || column == 1 || column == 6 || column == 3 || column == 4 || column == 7 ||
           column == 8;
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string dateText(const CellValue& date, workbook::DateSystem dates) {
    if (const auto* serial = std::get_if<double>(&date)) {
        // Only whole numbers from 1 to 2958465 are turned into dates: 44256 in the 1900 system
        // gives 2021-03-01, while 44256.5 is printed as a number.
        if (*serial >= 1 && *serial < 2958466 && std::floor(*serial) == *serial)
            return workbook::isoDate(workbook::dateFromSerial(*serial, dates));
        return workbook::plainNumberText(*serial);
    }
    // A value that is neither number nor text would throw std::bad_variant_access here.
    return std::get<std::string>(date);
}

std::string validityText(const ConversionLine& line, workbook::DateSystem dates) {
    const std::string start = dateText(line.cell(kStartColumn), dates);
    const std::string expiry = dateText(line.cell(kExpiryColumn), dates);
    // With an expiry but no start the text reads "? to 2021-03-31"; with neither it is "no dates".
    if (expiry.empty()) return start.empty() ? "no dates" : "from " + start;
    return (start.empty() ? "?" : start) + " to " + expiry;
}

std::string laneDetails(const ConversionLine& line) {
    std::string text;
    for (const std::size_t column : kLaneColumns) {
        if (namedApart(column) || workbook::isEmpty(line.cell(column))) continue;
        text += (text.empty() ? "" : ", ") + std::string(kTemplateHeadings[column]) + " " +
                workbook::plainValueText(line.cell(column));
    }
    return text;
}

std::string laneText(const ConversionLine& line) {
    const std::string details = laneDetails(line);
    return workbook::plainValueText(line.cell(0)) + " to " +
           workbook::plainValueText(line.cell(1)) + ", " + workbook::plainValueText(line.cell(6)) +
           (details.empty() ? "" : " (" + details + ")");
}

std::string changeLine(const LaneChange& change, const ConversionChanges& all) {
    // At least one side must be set. A lane present on both sides is described by its new cells.
    const ConversionLine& line = change.after ? *change.after : *change.before;
    std::string text = std::string(changeKindName(change.kind)) + ": " + laneText(line) + ": ";
    const auto rows = [&] {
        if (change.before && change.after)
            return ", Filled row " + std::to_string(change.before->filledRow) + " -> " +
                   std::to_string(change.after->filledRow);
        return ", Filled row " + std::to_string(line.filledRow);
    };
    switch (change.kind) {
        // The rate and validity cases read both sides without a check, so changes of these kinds
        // must carry before and after.
        case ChangeKind::RateUp:
        case ChangeKind::RateDown:
        case ChangeKind::RateChanged:
            text += workbook::plainValueText(change.before->rate) + " -> " +
                    workbook::plainValueText(change.after->rate);
            // Without an amount only the two rates are shown, and a percentage is left out with
            // it.
            if (change.change)
                text += " (" + changeText(*change.change) +
                        (change.percent ? ", " + signedFixed(*change.percent, 1) + "%" : "") + ")";
            break;
        case ChangeKind::Validity:
            // The two workbooks may use different date systems, and the same day number lies 1462
            // days later in the 1904 system than in the 1900 one.
            text += validityText(*change.before, all.oldDates) + " -> " +
                    validityText(*change.after, all.newDates);
            break;
        case ChangeKind::NewLane:
            text += "rate " + workbook::plainValueText(line.rate) + ", " +
                    validityText(line, all.newDates);
            break;
        case ChangeKind::DroppedLane:
            // A dropped lane has no new side, so line is the old one and its dates need the old
            // workbook's system.
            text += "rate " + workbook::plainValueText(line.rate) + ", " +
                    validityText(line, all.oldDates);
            break;
    }
    return text + rows();
}

std::string countsText(const ConversionChanges& all) {
    if (all.changes.empty()) return "no change";
    std::string text;
    // Kinds that do not occur are left out. A kind without an add call below would be missing from
    // the summary.
    const auto add = [&](ChangeKind kind, const char* one, const char* many) {
        const std::size_t n = all.count(kind);
        if (n) text += (text.empty() ? "" : ", ") + plural(n, one, many);
    };
    add(ChangeKind::RateUp, "rate up", "rates up");
    add(ChangeKind::RateDown, "rate down", "rates down");
    add(ChangeKind::RateChanged, "rate changed between texts", "rates changed between texts");
    add(ChangeKind::Validity, "validity change", "validity changes");
    add(ChangeKind::NewLane, "new lane", "new lanes");
    add(ChangeKind::DroppedLane, "dropped lane", "dropped lanes");
    return text;
}

}  // namespace ratedesk::changes
