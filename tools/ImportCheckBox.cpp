/*
 * Checks a conversion's saved workbooks and warns about rows the import would refuse. checkFiles
 * supplies the problems, errorsBeyondNamed drops what the user has already been told, and
 * importCheckText turns the rest into one sentence, or into nothing, in which case no box appears.
 */
#include "tools/ImportCheckBox.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "check/CheckFiles.h"
#include "template/ConversionError.h"
#include "template/Whitespace.h"

namespace ratedesk {

namespace {

// The day is taken in UTC, so around midnight it can differ from the local date.
workbook::CalendarDate today() {
    // Only warnings depend on the day, and the box counts errors.
    const std::chrono::year_month_day date(
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

}  // namespace

std::vector<check::Problem> errorsBeyondNamed(std::span<const check::Problem> problems,
                                              std::span<const UnresolvedText> named) {
    std::set<std::string_view> namedTexts;
    for (const UnresolvedText& t : named) namedTexts.insert(trimWhitespace(t.text));
    std::vector<check::Problem> errors;
    for (const check::Problem& p : problems) {
        if (p.severity != check::Severity::Error) continue;
        // One named text is enough to drop every Marked error, whatever its value; a Place error
        // goes only if its own trimmed text was named.
        if (p.rule == check::Rule::Marked && !named.empty()) continue;
        if (p.rule == check::Rule::Place && namedTexts.contains(trimWhitespace(p.value))) continue;
        errors.push_back(p);
    }
    return errors;
}

std::optional<std::string> importCheckText(std::span<const check::Problem> errors) {
    if (errors.empty()) return std::nullopt;
    // A set, so several errors in one row count once: CubicValues row 4 and Filled row 5 both
    // become Filled row 5 and give "1 row".
    std::set<std::pair<std::string, std::size_t>> rows;
    for (const check::Problem& p : errors) {
        if (!p.cell) continue;
        // A CubicValues rate row belongs to the Filled row below its number.
        const std::size_t filledRow =
            p.sheet == check::kFilledSheet ? p.cell->row : p.cell->row + 1;
        if (filledRow > 0) rows.insert({check::kFilledSheet.data(), filledRow});
    }
    // Errors without a cell add no row, so a list made only of these still gets a sentence.
    if (rows.empty()) return "The import would refuse the Filled workbook";
    return std::to_string(rows.size()) + (rows.size() == 1
                                              ? " row would be refused by the import"
                                              : " rows would be refused by the import");
}

void showImportCheckBox(OwnerWindow& owner, const OutputNames& outputs,
                        std::span<const UnresolvedText> named) {
    std::vector<check::Problem> errors;
    try {
        // A failed check ends in a warning box and a normal return, so the caller still delivers
        // its result.
        errors = errorsBeyondNamed(
            check::checkFiles(outputs.filled, outputs.cubicValues, today()).problems, named);
    } catch (...) {
        owner.showBox(BoxKind::Warning, kImportCheckTitle,
                      "The saved workbooks could not be checked: " + currentCause());
        return;
    }
    const auto text = importCheckText(errors);
    if (!text) return;
    std::string details;
    for (const check::Problem& p : errors) details += check::problemLine(p) + "\n";
    owner.showDetailedBox(BoxKind::Warning, kImportCheckTitle, *text, details);
}

}  // namespace ratedesk
