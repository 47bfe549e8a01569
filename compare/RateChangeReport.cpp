/*
 * Builds the rate change page as one string, appended from top to bottom. Each difference first
 * becomes a ReportLine with its number, amount and percent, and these lines feed both the chart
 * and the table. The chart takes them in the order found, the table takes a copy sorted by size of
 * change. Report lines and chart origins hold pointers into the caller's differences, so those
 * must stay in place until the page is done.
 */
#include "compare/RateChangeReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "output/HtmlPage.h"
#include "workbook/NumberText.h"

namespace ratedesk {

namespace {

using workbook::CellValue;

constexpr std::size_t kChartOrigins = 40;     // more would make the chart a list
constexpr std::size_t kChartLabelChars = 22;  // longer origins are cut with "…"
constexpr double kChartLabelWidth = 190;
constexpr double kChartBarArea = 420;
constexpr double kChartRowHeight = 24;

using workbook::plainNumberText;
using workbook::plainValueText;

// Only a cell holding a double counts; a text that looks like a number gives nothing.
std::optional<double> numberOf(const CellValue& value) {
    if (const auto* number = std::get_if<double>(&value)) return *number;
    return std::nullopt;
}

struct ReportLine {
    std::size_t number;  // from 1, in the order found
    const RateDifferenceEntry* entry;
    std::optional<double> change;   // both rates numbers (and the difference finite)
    std::optional<double> percent;  // and the old rate not zero
};

// From 1000 to 1200 gives change 200 and percent 20. From 0 to 50 gives change 50 and no percent,
// and a text on either side gives neither.
ReportLine reportLine(std::size_t number, const RateDifferenceEntry& entry) {
    ReportLine line{number, &entry, std::nullopt, std::nullopt};
    const auto oldRate = numberOf(entry.oldRate), newRate = numberOf(entry.newRate);
    if (!oldRate || !newRate) return line;
    const double change = *newRate - *oldRate;
    // An infinite or NaN difference is dropped here; a NaN would also break the ordering that the
    // sort in rateChangeReport relies on.
    if (!std::isfinite(change)) return line;
    line.change = change;
    if (*oldRate != 0) {
        // Dividing by the absolute old rate keeps the sign of the change: from -50 to -40 is +20
        // percent, not -20.
        const double percent = change / std::abs(*oldRate) * 100;
        if (std::isfinite(percent)) line.percent = percent;
    }
    return line;
}

// At most `chars` UTF-8 characters, never cut inside one.
std::string shortened(const std::string& text, std::size_t chars) {
    std::size_t at = 0, count = 0;
    while (at < text.size() && count < chars) {
        // Steps over a character's first byte; the inner loop then passes its continuation bytes,
        // those of the form 10xxxxxx, so the two bytes of "é" count once.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        ++count;
    }
    // A text of exactly `chars` characters has been walked to its end and comes back whole; a
    // longer one gets the ellipsis on top of them.
    return at < text.size() ? text.substr(0, at) + "\u2026" : text;
}

// Starts with a space so that it can follow the tag's other attributes directly.
std::string numberAttribute(std::optional<double> value) {
    return value ? " data-value=\"" + workbook::numberText(*value) + "\"" : std::string();
}

// The nth-child positions count the columns of kColumns, so moving a column means changing them
// too.
constexpr std::string_view kStyle = R"(
th:nth-child(1), td:nth-child(1) { width: 60px; }
th:nth-child(5), td:nth-child(5), th:nth-child(6), td:nth-child(6),
th:nth-child(7), td:nth-child(7), th:nth-child(8), td:nth-child(8) { width: 90px; }
td.up { color: #b42318; }
td.down { color: #067647; }
svg text { font: 12px system-ui, "Segoe UI", Roboto, Arial, sans-serif; fill: #1f2933; }
rect.up { fill: #d1495b; }
rect.down { fill: #2f9e6b; }
rect.even { fill: #9aa5b1; }
)";

// Must stay in the order in which tableRow writes its cells. The first member is the name used in
// the page address, as in #sort=origin.
constexpr HtmlColumn kColumns[] = {
    {"number", "#", true},
    {"origin", "Origin", false},
    {"destination", "Destination", false},
    {"container", "Container", false},
    {"old-rate", "Old rate", true},
    {"new-rate", "New rate", true},
    {"change", "Change", true},
    {"percent", "Percent", true},
};

std::string tableRow(const ReportLine& line) {
    const RateDifferenceEntry& e = *line.entry;
    // compareRates records only rates that differ, so a zero change gets no class of its own.
    const std::string direction = !line.change ? "" : *line.change > 0 ? " up" : " down";
    std::string row = "<tr>" + numericCell(line.number);
    for (const CellValue* text : {&e.origin, &e.destination, &e.cubicValue})
        row += "<td>" + escapeHtml(plainValueText(*text)) + "</td>";
    for (const CellValue* rate : {&e.oldRate, &e.newRate})
        row += "<td class=\"num\"" + numberAttribute(numberOf(*rate)) + ">" +
               escapeHtml(plainValueText(*rate)) + "</td>";
    row += "<td class=\"num" + direction + "\"" + numberAttribute(line.change) + ">" +
           (line.change ? changeText(*line.change) : "\u2014") + "</td>";
    // Can be a dash beside a real change, as when the old rate was 0; the cell still takes the
    // change's colour class.
    row += "<td class=\"num" + direction + "\"" + numberAttribute(line.percent) + ">" +
           (line.percent ? signedFixed(*line.percent, 1) + "%" : "\u2014") + "</td></tr>\n";
    return row;
}

void appendTable(std::string& page, const std::vector<ReportLine>& lines) {
    std::vector<std::string> rows;
    rows.reserve(lines.size());
    for (const ReportLine& line : lines) rows.push_back(tableRow(line));
    page += sortableTable("changes", kColumns, rows);
}

// count takes in every change of the origin, net only those between numbers.
struct OriginChanges {
    const CellValue* origin;
    std::size_t count = 0;
    double net = 0;  // the numeric changes added up
};

// Rounds to one decimal: a bar of 186.67 is written as 186.7.
std::string svgNumber(double value) { return plainNumberText(std::round(value * 10) / 10); }

void appendChart(std::string& page, const std::vector<ReportLine>& found) {
    std::vector<OriginChanges> origins;  // in the order first found
    std::map<CellValue, std::size_t> index;
    for (const ReportLine& line : found) {
        // The index holds each origin's position in the vector, taken before the push_back. It is
        // valid only until the sort below reorders the vector.
        const auto [at, added] = index.try_emplace(line.entry->origin, origins.size());
        if (added) origins.push_back({&line.entry->origin});
        OriginChanges& o = origins[at->second];
        ++o.count;
        if (line.change) o.net += *line.change;
    }
    // Stable, so origins with equal counts stay in the order first found.
    std::stable_sort(origins.begin(), origins.end(),
                     [](const auto& a, const auto& b) { return a.count > b.count; });
    const std::size_t shown = std::min(origins.size(), kChartOrigins);
    const std::size_t most = origins.empty() ? 1 : origins.front().count;
    // One more row is added when origins are left out: 3 origins give 3 * 24 + 8 = 80, 45 give 41
    // * 24 + 8 = 992.
    const double height =
        kChartRowHeight * static_cast<double>(shown + (shown < origins.size())) + 8;
    const double width = kChartLabelWidth + kChartBarArea + 60;

    page +=
        "<h2>Changes per origin</h2>\n<svg id=\"chart\" "
        "width=\"" +
        svgNumber(width) + "\" height=\"" + svgNumber(height) + "\" viewBox=\"0 0 " +
        svgNumber(width) + " " + svgNumber(height) +
        "\" role=\"img\" aria-label=\"Changed rates per origin\">\n";
    for (std::size_t i = 0; i < shown; ++i) {
        const OriginChanges& o = origins[i];
        const std::string name = plainValueText(*o.origin);
        const double y = 4 + kChartRowHeight * static_cast<double>(i);
        // Scaled to the largest count, which fills all 420. At least 2 wide, so that 1 change
        // against 300 (1.4) stays visible.
        const double length =
            std::max(2.0, kChartBarArea * static_cast<double>(o.count) / static_cast<double>(most));
        // "even" also covers an origin whose changes all involve a text, since its net stays 0.
        const std::string trend = o.net > 0 ? "up" : o.net < 0 ? "down" : "even";
        const std::string changes =
            std::to_string(o.count) + (o.count == 1 ? " change" : " changes");
        // Shortened before escaping; the other way round the cut could split an entity such as
        // &amp;.
        page += "<g><text x=\"" + svgNumber(kChartLabelWidth - 8) + "\" y=\"" + svgNumber(y + 16) +
                "\" text-anchor=\"end\">" + escapeHtml(shortened(name, kChartLabelChars)) +
                "</text>";
        page += "<rect class=\"bar " + trend + "\" data-origin=\"" + escapeHtml(name) +
                "\" data-count=\"" + std::to_string(o.count) + "\" x=\"" +
                svgNumber(kChartLabelWidth) + "\" y=\"" + svgNumber(y + 3) + "\" width=\"" +
                svgNumber(length) + "\" height=\"16\"><title>" + escapeHtml(name) + ": " + changes +
                ", net " + changeText(o.net) + "</title></rect>";
        page += "<text x=\"" + svgNumber(kChartLabelWidth + length + 6) + "\" y=\"" +
                svgNumber(y + 16) + "\">" + std::to_string(o.count) + "</text></g>\n";
    }
    // With 45 origins this reads "and 5 more origins", in the extra row counted into the height.
    if (shown < origins.size()) {
        page += "<text x=\"" + svgNumber(kChartLabelWidth) + "\" y=\"" +
                svgNumber(4 + kChartRowHeight * static_cast<double>(shown) + 16) +
                "\" class=\"more\">and " + std::to_string(origins.size() - shown) +
                " more origins</text>\n";
    }
    page +=
        "</svg>\n<p class=\"note\">Bar length: changed rates of the origin; red: its "
        "rates rose on balance, green: they fell.</p>\n";
}

}  // namespace

std::string rateChangeReport(std::string_view oldFileName, std::string_view newFileName,
                             std::span<const RateDifferenceEntry> differences) {
    std::vector<ReportLine> found;
    found.reserve(differences.size());
    for (std::size_t i = 0; i < differences.size(); ++i)
        found.push_back(reportLine(i + 1, differences[i]));
    // Largest change first; changes between texts (no amount) last, in the
    // order found.
    std::vector<ReportLine> largestFirst = found;
    // Lines without a change compare as equal, so the stable sort keeps their order. Size ignores
    // the sign: -300 comes before 200.
    std::stable_sort(largestFirst.begin(), largestFirst.end(), [](const auto& a, const auto& b) {
        if (!a.change || !b.change) return a.change.has_value() && !b.change.has_value();
        return std::abs(*a.change) > std::abs(*b.change);
    });

    std::size_t originCount = 0;
    {
        // The map serves as a set: only its number of distinct origins is used.
        std::map<CellValue, bool> origins;
        for (const RateDifferenceEntry& e : differences) origins[e.origin] = true;
        originCount = origins.size();
    }
    const std::string oldName = escapeHtml(oldFileName), newName = escapeHtml(newFileName);
    std::string page;
    page.reserve(4096 + differences.size() * 400);
    page += htmlPageStart(
        "Rate changes: " + std::string(oldFileName) + " \u2192 " + std::string(newFileName),
        kStyle);
    page +=
        "<h1>Rate changes</h1>\n<p class=\"files\">Old sheet "
        "<strong id=\"old-file\">" +
        oldName +
        "</strong> &nbsp;\u2192&nbsp; new sheet "
        "<strong id=\"new-file\">" +
        newName + "</strong></p>\n<p id=\"summary\">";
    if (differences.empty()) {
        page += "No rate changed.</p>\n";
    } else {
        page += std::to_string(differences.size()) +
                (differences.size() == 1 ? " rate changed" : " rates changed") + " across " +
                std::to_string(originCount) + (originCount == 1 ? " origin" : " origins") +
                ". Click a heading to sort by it.</p>\n";
        // Needs the lines in the order found, because ties between origins are settled by it.
        appendChart(page, found);
        page += "<h2>Every change, largest first</h2>\n";
    }
    // Also runs without differences, then with no rows.
    appendTable(page, largestFirst);
    page += htmlPageEnd();
    return page;
}

}  // namespace ratedesk
