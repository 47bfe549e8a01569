/*
 * Collects the place names that found no port code and reports them with their counts.
 * markUnresolved colours the place in both sheets and adds its text to the collection, from which
 * unresolvedDetails later builds the warning's lines.
 */
#include "template/UnresolvedTexts.h"

#include "template/RateTemplate.h"

namespace ratedesk {

void UnresolvedTexts::add(std::string_view text) {
    // The next free position is offered, but a known text keeps its old one. Kiel, Ulm, Kiel gives
    // positions 0, 1, 0 and counts 2 and 1.
    const auto [it, inserted] = index_.try_emplace(std::string(text), texts_.size());
    if (inserted) texts_.push_back({std::string(text), 0});
    ++texts_[it->second].count;
}

std::string unresolvedDetails(const std::vector<UnresolvedText>& texts, std::string_view heading) {
    // With no texts the result is empty, without even the heading.
    std::string details = texts.empty() ? "" : std::string(heading) + "\n";
    for (const UnresolvedText& t : texts) {
        details += "\"" + t.text + "\"";
        details += t.count == 1 ? " (once)\n" : " (" + std::to_string(t.count) + " times)\n";
    }
    return details;
}

void markUnresolved(workbook::NewWorkbook& filled, workbook::NewWorkbook& cubicValues,
                    const UnresolvedCells& at, std::string_view text, UnresolvedTexts& texts) {
    filled.setFill(at.filledRow, at.filledColumn, kMarkerFill);
    cubicValues.setFill(at.cubicRow, at.cubicColumn, kMarkerFill);
    texts.add(text);
}

void markUnresolved(workbook::NewWorkbook& filled, workbook::NewWorkbook& cubicValues,
                    const UnresolvedCells& at, std::string_view text, UnresolvedTexts& texts,
                    long long& mismatches) {
    markUnresolved(filled, cubicValues, at, text, texts);
    // Counts each occurrence, repeated texts included.
    ++mismatches;
}

}  // namespace ratedesk
