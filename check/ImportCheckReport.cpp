/*
 * Turns the checker's problems into one HTML page, built up in a single string: head and style,
 * workbook names, summary, then a table row for each problem. Sorting works on a list of indexes,
 * so the caller's problems stay untouched and a row can still show its place in the checker's
 * list. The text is returned to the caller, not written to disk.
 */
#include "check/ImportCheckReport.h"

#include <algorithm>
#include <vector>

#include "output/HtmlPage.h"

namespace ratedesk::check {

namespace {

// The nth-child widths count from 1 in the order of kColumns, so a moved column must take its
// width along. The class of a severity cell is the text from severityName, which td.error and
// td.warning have to match.
constexpr std::string_view kStyle = R"(
#summary .errors { color: #b42318; font-weight: 600; }
#summary .warnings { color: #b54708; font-weight: 600; }
td.error { color: #b42318; font-weight: 600; }
td.warning { color: #b54708; }
th:nth-child(1), td:nth-child(1) { width: 50px; }
th:nth-child(2), td:nth-child(2) { width: 100px; }
th:nth-child(3), td:nth-child(3), th:nth-child(4), td:nth-child(4) { width: 60px; }
th:nth-child(5), td:nth-child(5) { width: 80px; }
)";

// Each row built below must append its cells in this same order. The columns flagged true are the
// ones filled with numericCell.
constexpr HtmlColumn kColumns[] = {
    {"number", "#", true}, {"sheet", "Sheet", false},       {"cell", "Cell", false},
    {"row", "Row", true},  {"severity", "Severity", false}, {"problem", "Problem", false},
};

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

std::string importCheckReport(std::string_view filledName, std::string_view cubicValuesName,
                              std::span<const Problem> problems) {
    const std::size_t errors = errorCount(problems);
    // Holds only while Severity has two values: a third would be counted as a warning.
    const std::size_t warnings = problems.size() - errors;
    // Errors first, each kind in the order found.
    std::vector<std::size_t> order(problems.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Two problems of the same kind compare as equal, so only a stable sort keeps their order.
    // Warning, error, warning, error gives the order 1, 3, 0, 2, and the # column then reads 2, 4,
    // 1, 3.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return problems[a].severity == Severity::Error && problems[b].severity != Severity::Error;
    });

    std::string page = htmlPageStart("Import check: " + std::string(filledName), kStyle);
    page +=
        "<h1>Import check</h1>\n<p class=\"files\">Filled workbook <strong id=\"filled-file\">" +
        escapeHtml(filledName) + "</strong>";
    page +=
        cubicValuesName.empty()
            ? std::string(" &nbsp;(no CubicValues workbook: rates not checked)")
            : " &nbsp;with <strong id=\"cubic-file\">" + escapeHtml(cubicValuesName) + "</strong>";
    page += "</p>\n<p id=\"summary\">";
    if (problems.empty()) {
        page += "No problem found: the import should take every row.</p>\n";
    } else {
        page += "<span class=\"errors\">" + counted(errors, "error", "errors") +
                "</span> (the import would refuse or misread these), <span class=\"warnings\">" +
                counted(warnings, "warning", "warnings") +
                "</span> (likely mistakes). Click a heading to sort by it.</p>\n";
    }
    std::vector<std::string> rows;
    rows.reserve(order.size());
    for (const std::size_t at : order) {
        const Problem& p = problems[at];
        const std::string severity(severityName(p.severity));
        std::string row = "<tr>" + numericCell(at + 1) + "<td>" + escapeHtml(p.sheet) +
                          "</td><td>" + escapeHtml(cellNameOf(p)) + "</td>";
        // Rows are stored from 0 and shown from 1. A problem without a cell still gets an empty
        // td, or its later cells would shift one column left.
        row += p.cell ? numericCell(p.cell->row + 1) : std::string("<td class=\"num\"></td>");
        row += "<td class=\"" + severity + "\">" + severity + "</td><td class=\"message\">" +
               escapeHtml(p.message) + "</td></tr>\n";
        rows.push_back(std::move(row));
    }
    page += sortableTable("problems", kColumns, rows);
    page += htmlPageEnd();
    return page;
}

}  // namespace ratedesk::check
