/*
 * Builds the HTML page that shows a comparison of two conversions as a summary and one sortable
 * table. changesReport sorts indexes into the changes, has tableRow render each one with the
 * wording of ChangeTexts, and puts the rows between the shared page start and end. The column
 * list, the column positions in the style sheet and the order of cells in tableRow describe the
 * same table and must be changed together.
 */
#include "changes/ChangesReport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "changes/ChangeTexts.h"
#include "output/HtmlPage.h"
#include "workbook/NumberText.h"

namespace ratedesk::changes {

namespace {

using workbook::CellValue;
using workbook::plainValueText;

// The nth-child numbers count columns from 1 in the order of kColumns, so 7 to 10 are the two
// rates, the change and the percent. The kind- classes must match what kindClass makes of the kind
// names.
constexpr std::string_view kStyle = R"(
table { width: 1240px; }
th:nth-child(1), td:nth-child(1) { width: 56px; }
th:nth-child(2), td:nth-child(2) { width: 104px; }
th:nth-child(7), td:nth-child(7), th:nth-child(8), td:nth-child(8),
th:nth-child(9), td:nth-child(9), th:nth-child(10), td:nth-child(10) { width: 84px; }
th:nth-child(11), td:nth-child(11), th:nth-child(12), td:nth-child(12) { width: 150px; }
td.up { color: #b42318; }
td.down { color: #067647; }
.kind-new-lane { color: #1d4ed8; }
.kind-dropped-lane { color: #7b8794; text-decoration: line-through; }
)";

// Two columns are headed "Change"; their keys, "kind" and "change", tell them apart.
constexpr HtmlColumn kColumns[] = {
    {"number", "#", true},
    {"kind", "Change", false},
    {"origin", "Origin", false},
    {"destination", "Destination", false},
    {"container", "Container", false},
    {"lane", "Lane", false},
    {"old-rate", "Old rate", true},
    {"new-rate", "New rate", true},
    {"change", "Change", true},
    {"percent", "Percent", true},
    {"old-validity", "Old validity", false},
    {"new-validity", "New validity", false},
};

// Keeps the number itself in the cell beside its formatted text. The leading blank lets the
// attribute follow the class directly; no value gives no attribute.
std::string numberAttribute(std::optional<double> value) {
    return value ? " data-value=\"" + workbook::numberText(*value) + "\"" : std::string();
}

// A blank inside a class attribute would split the name into two classes, so "new lane" becomes
// "kind-new-lane".
std::string kindClass(ChangeKind kind) {
    std::string name(changeKindName(kind));
    std::ranges::replace(name, ' ', '-');
    return "kind-" + name;
}

// Only text is escaped; cls goes into the attribute as it stands and must be a plain class name.
std::string textCell(const std::string& text, std::string_view cls = {}) {
    return "<td" + (cls.empty() ? std::string() : " class=\"" + std::string(cls) + "\"") + ">" +
           escapeHtml(text) + "</td>";
}

std::string rateCell(const std::optional<ConversionLine>& line) {
    if (!line) return "<td class=\"num\">\u2014</td>";
    // A rate that rateNumber finds no number in still shows its text, but carries no data-value.
    return "<td class=\"num\"" + numberAttribute(rateNumber(line->rate)) + ">" +
           escapeHtml(plainValueText(line->rate)) + "</td>";
}

std::string tableRow(std::size_t number, const LaneChange& c, const ConversionChanges& all) {
    const ConversionLine& line = c.after ? *c.after : *c.before;
    // The leading blank joins the direction to "num", as in "num up". A change without an amount
    // gets no direction, and the percent cell reuses the amount's so that both share one colour.
    const std::string direction = !c.change ? "" : *c.change > 0 ? " up" : " down";
    std::string row = "<tr>" + numericCell(number);
    row += textCell(std::string(changeKindName(c.kind)), kindClass(c.kind));
    row += textCell(plainValueText(line.cell(0))) + textCell(plainValueText(line.cell(1))) +
           textCell(plainValueText(line.cell(6))) + textCell(laneDetails(line));
    row += rateCell(c.before) + rateCell(c.after);
    row += "<td class=\"num" + direction + "\"" + numberAttribute(c.change) + ">" +
           (c.change ? changeText(*c.change) : "\u2014") + "</td>";
    row += "<td class=\"num" + direction + "\"" + numberAttribute(c.percent) + ">" +
           (c.percent ? signedFixed(*c.percent, 1) + "%" : "\u2014") + "</td>";
    // Each side's dates are read in its own workbook's system; a dash stands for the side a new or
    // dropped lane lacks.
    row += textCell(c.before ? validityText(*c.before, all.oldDates) : "\u2014");
    row += textCell(c.after ? validityText(*c.after, all.newDates) : "\u2014");
    return row + "</tr>\n";
}

}  // namespace

std::string changesReport(std::string_view oldFileName, std::string_view newFileName,
                          const ConversionChanges& changes) {
    // Numbered in the order found; shown with the largest rate changes first.
    std::vector<std::size_t> order(changes.changes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Changes with an amount come first, by size whatever the sign; the others follow, and ties
    // keep the order found. Amounts of +50, none and -120 are shown as numbers 3, 1, 2.
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        const LaneChange &x = changes.changes[a], &y = changes.changes[b];
        if (x.change && y.change) return std::abs(*x.change) > std::abs(*y.change);
        return x.change.has_value() && !y.change.has_value();
    });
    std::vector<std::string> rows;
    rows.reserve(order.size());
    for (const std::size_t i : order) rows.push_back(tableRow(i + 1, changes.changes[i], changes));

    std::string page;
    // A rough estimate that only saves reallocations; a longer page still grows as needed.
    page.reserve(4096 + rows.size() * 600);
    page += htmlPageStart(
        "Changes: " + std::string(oldFileName) + " \u2192 " + std::string(newFileName), kStyle);
    page += "<h1>What changed</h1>\n<p class=\"files\">Old conversion <strong id=\"old-file\">" +
            escapeHtml(oldFileName) +
            "</strong> &nbsp;\u2192&nbsp; new conversion <strong id=\"new-file\">" +
            escapeHtml(newFileName) + "</strong> &nbsp;(<span id=\"carrier\">" +
            escapeHtml(carrierText(changes.carrier)) + "</span>, " +
            std::to_string(changes.oldLines) + " \u2192 " + std::to_string(changes.newLines) +
            " lines)</p>\n<p id=\"summary\">";
    // The summary paragraph opened above is closed in both branches, so a new branch has to close
    // it too.
    if (changes.changes.empty()) {
        page += "Nothing changed.</p>\n";
    } else {
        std::string counts = countsText(changes);
        counts[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(counts[0])));
        page += escapeHtml(counts) + ". Click a heading to sort by it.</p>\n";
        page += "<h2>Every change, the largest rate changes first</h2>\n";
    }
    // Added even when nothing changed, in which case the table has no rows.
    page += sortableTable("changes", kColumns, rows);
    page += htmlPageEnd();
    return page;
}

}  // namespace ratedesk::changes
