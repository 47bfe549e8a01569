/*
 * Turns the outcomes of a batch into the wording shown for it, keeping no state between calls. One
 * pass over the outcomes gives the totals, from which the one-line summary is made; the details go
 * through the outcomes again by themselves, a line for each. The progress text needs only the
 * running counts.
 */
#include "app/jobs/BatchSummary.h"

#include <string_view>

#include "template/OutputNames.h"

namespace ratedesk {

BatchTotals batchTotals(std::span<const SheetOutcome> outcomes) {
    BatchTotals totals;
    for (const SheetOutcome& o : outcomes) {
        switch (o.state) {
            case SheetState::Converted:
                ++totals.converted;
                // Only converted sheets add to the line and unresolved sums, so whatever a failed
                // sheet's outcome carries leaves them untouched.
                totals.lines += o.lines;
                totals.unresolved += o.unresolved;
                break;
            case SheetState::Failed:
                ++totals.failed;
                break;
            case SheetState::Skipped:
                ++totals.skipped;
                break;
        }
    }
    return totals;
}

namespace {

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::string namedApartText(const SheetOutcome& outcome) {
    std::string text = "saved as ";
    // Only the last path component is written, so the text doesn't tell the folder.
    for (std::size_t i = 0; i < outcome.outputs.size(); ++i)
        text += (i ? " and " : "") + std::string(lastPathComponent(outcome.outputs[i]));
    return text + ", apart from the outputs of " +
           std::string(lastPathComponent(outcome.namedApartFrom));
}

std::string batchSummaryText(const BatchTotals& totals) {
    std::string text = counted(totals.converted, "sheet", "sheets") + " converted, " +
                       std::to_string(totals.failed) + " failed";
    // Failures are told even when there are none, skipped sheets only when there are some: 1, 0
    // and 2 give "1 sheet converted, 0 failed, 2 skipped".
    if (totals.skipped != 0) text += ", " + std::to_string(totals.skipped) + " skipped";
    return text;
}

std::string batchSummaryDetails(std::span<const SheetOutcome> outcomes) {
    std::string details;
    for (const SheetOutcome& o : outcomes) {
        std::string line(lastPathComponent(o.path));
        line += ": ";
        // The carrier may be empty, and then its comma goes too.
        if (!o.carrier.empty()) line += o.carrier + ", ";
        switch (o.state) {
            case SheetState::Converted:
                line += std::to_string(o.lines) + (o.lines == 1 ? " line, " : " lines, ") +
                        std::to_string(o.unresolved) + " unresolved";
                for (const std::string& warning : o.warnings) line += "; " + warning;
                if (!o.namedApartFrom.empty()) line += "; " + namedApartText(o);
                break;
            case SheetState::Failed:
                line += "failed: " + o.cause;
                break;
            case SheetState::Skipped:
                line += "skipped: " + o.cause;
                break;
        }
        // Each line ends in a newline, the last one included; no outcomes give an empty text.
        details += line + "\n";
    }
    return details;
}

std::string batchProgressText(const BatchProgress& progress) {
    return "Converting " + counted(progress.total, "sheet", "sheets") + ": " +
           std::to_string(progress.done) + " done\u2026";
}

}  // namespace ratedesk
