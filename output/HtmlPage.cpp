/*
 * Builds HTML pages as strings: a start with the shared style, cells and tables for the body, and
 * an end with the sorting script. Tables and script meet only in the markup. The headings carry
 * data-key and data-type, number cells carry data-value, and the script collects the rows from the
 * bodies of the tables of class rows, so a class or attribute renamed on one side has to be
 * renamed on the other.
 */
#include "output/HtmlPage.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "workbook/NumberText.h"

namespace ratedesk {

namespace {

// The table's rows go in pieces of this many, each laid out only when it
// comes near the window: one table of 21,429 rows took 11.6 s to load.
constexpr std::size_t kPieceRows = 200;
constexpr int kTableRowHeight = 29;  // a row of one line, for the size of a piece not yet laid out

// The headings and the pieces are separate tables, so they share a fixed layout and one width;
// sized by content, their columns would drift apart. Row shading starts afresh in each piece, and
// it alternates across the joins only while kPieceRows is even.
constexpr std::string_view kSharedStyle = R"(
body { font: 14px/1.45 system-ui, "Segoe UI", Roboto, Arial, sans-serif; color: #1f2933;
       margin: 24px 32px; background: #fff; }
h1 { font-size: 22px; margin: 0 0 4px; }
h2 { font-size: 16px; margin: 24px 0 8px; }
.files { margin: 0 0 4px; color: #52606d; }
.files strong { color: #1f2933; }
#summary { margin: 0 0 8px; }
table { border-collapse: collapse; table-layout: fixed; width: 900px; }
th, td { padding: 4px 10px; border-bottom: 1px solid #e4e7eb; text-align: left;
         overflow-wrap: anywhere; }
th { background: #f5f7fa; cursor: pointer; user-select: none; }
table.headings { position: sticky; top: 0; }
.piece { content-visibility: auto; }
th[aria-sort="ascending"]::after { content: " \25B2"; font-size: 10px; }
th[aria-sort="descending"]::after { content: " \25BC"; font-size: 10px; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; }
tbody tr:nth-child(even) { background: #fafbfc; }
.note { color: #7b8794; font-size: 12px; }
)";

// Sorts the table by a clicked heading (again: the other way); texts by
// their characters, numbers by value with cells without one last.
constexpr std::string_view kSortScript = R"(
(function () {
  var table = document.querySelector('table.headings');
  if (!table) return;
  var bodies = document.querySelectorAll('table.rows > tbody');
  var heads = table.tHead.rows[0].cells;
  function key(row, i, numeric) {
    var cell = row.cells[i];
    if (!numeric) return cell.textContent;
    var v = cell.getAttribute('data-value');
    return v === null ? null : parseFloat(v);
  }
  // Keys are read once, and rows move only between the pieces: a piece
  // away from the window is not laid out again.
  function sortBy(i, descending) {
    var numeric = heads[i].getAttribute('data-type') === 'number';
    var keyed = [], sizes = [];
    Array.prototype.forEach.call(bodies, function (body) {
      sizes.push(body.rows.length);
      Array.prototype.forEach.call(body.rows, function (row) {
        keyed.push({row: row, key: key(row, i, numeric), at: keyed.length});
      });
    });
    keyed.sort(function (a, b) {
      var x = a.key, y = b.key, order;
      if (numeric && (x === null || y === null)) order = (x === null) - (y === null);
      else order = (descending ? -1 : 1) * (x < y ? -1 : x > y ? 1 : 0);
      return order || a.at - b.at;
    });
    var next = 0;
    Array.prototype.forEach.call(bodies, function (body, p) {
      var piece = document.createDocumentFragment();
      for (var k = 0; k < sizes[p]; k++) piece.appendChild(keyed[next++].row);
      body.appendChild(piece);
    });
    for (var k = 0; k < heads.length; k++) heads[k].removeAttribute('aria-sort');
    heads[i].setAttribute('aria-sort', descending ? 'descending' : 'ascending');
  }
  Array.prototype.forEach.call(heads, function (head, i) {
    head.addEventListener('click', function () {
      sortBy(i, head.getAttribute('aria-sort') === 'ascending');
    });
  });
  var asked = /^#sort=(-?)([a-z-]+)$/.exec(window.location.hash);
  if (asked) {
    Array.prototype.forEach.call(heads, function (head, i) {
      if (head.getAttribute('data-key') === asked[2]) sortBy(i, asked[1] === '-');
    });
  }
})();
)";

}  // namespace

std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input and not a chain of replacements, so the ampersand of a reference
    // just written is not escaped again. The bytes of multi-byte UTF-8 characters fall to the
    // default and are copied unchanged.
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string htmlPageStart(std::string_view title, std::string_view pageStyle) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        // Nothing leaves the page: no address is ever fetched.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>" +
        escapeHtml(title) + "</title>\n<style>";
    page += kSharedStyle;
    // Follows the shared style, so that a page's own rule wins over a shared one of equal
    // specificity. It is added as it stands, so the caller passes finished CSS.
    page += pageStyle;
    page += "</style>\n</head>\n<body>\n";
    return page;
}

std::string htmlPageEnd() {
    // The script looks up the headings and rows as soon as it runs, so it has to stand after the
    // tables; placed before them it would find no table and return.
    std::string end = "<script>";
    end += kSortScript;
    end += "</script>\n</body>\n</html>\n";
    return end;
}

std::string numericCell(std::size_t number) {
    const std::string text = std::to_string(number);
    return "<td class=\"num\" data-value=\"" + text + "\">" + text + "</td>";
}

std::string signedFixed(double value, int decimals) {
    char buffer[512];
    // The sign is set from the value before rounding, and the digits come from the absolute value,
    // so that to_chars adds no second minus. A small negative value can therefore come out as -0.
    buffer[0] = value < 0 ? '-' : '+';
    const auto [end, error] = std::to_chars(buffer + 1, buffer + sizeof buffer, std::abs(value),
                                            std::chars_format::fixed, decimals);
    // Reached when the digits do not fit the 511 characters left. The largest double has 309
    // digits before the point, so two decimals fit for any finite value.
    if (error != std::errc()) return (value < 0 ? "" : "+") + workbook::plainNumberText(value);
    std::string text(buffer, end);
    // Zeros are dropped only when there is a decimal point: 12.50 becomes 12.5 and 3.00 becomes 3,
    // but 100 written with no decimals keeps its zeros.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

std::string changeText(double change) {
    const std::string cents = signedFixed(change, 2);
    // Both signs of zero are tested, because -0.004 rounds to -0.00 and is trimmed to -0. Such a
    // change is written by plainNumberText instead, while 0.006 rounds to +0.01 and stays in
    // cents.
    return cents == "+0" || cents == "-0"
               ? (change < 0 ? "" : "+") + workbook::plainNumberText(change)
               : cents;
}

std::string sortableTable(std::string_view id, std::span<const HtmlColumn> columns,
                          std::span<const std::string> rows) {
    std::string table = "<table id=\"" + escapeHtml(id) + "\" class=\"headings\">\n<thead><tr>";
    for (const HtmlColumn& column : columns) {
        // The key is written unescaped and has to consist of lower-case letters and hyphens, the
        // only characters the script accepts in the address. It should not begin with a hyphen,
        // which the script reads as descending.
        table += "<th data-key=\"" + std::string(column.key) + "\" data-type=\"" +
                 (column.numeric ? "number\" class=\"num\"" : "text\"") + ">" +
                 escapeHtml(column.heading) + "</th>";
    }
    table += "</tr></thead>\n</table>\n";
    for (std::size_t first = 0; first < rows.size(); first += kPieceRows) {
        // The last piece takes what is left: 21,429 rows make 107 pieces of 200 and one of 29.
        const std::size_t end = std::min(rows.size(), first + kPieceRows);
        // The height stands in for a piece not yet laid out, 200 x 29 = 5,800 px for a full one,
        // so the scroll bar is about right from the start. With auto the browser uses the size it
        // last laid out, once there is one.
        table += "<div class=\"piece\" style=\"contain-intrinsic-size: auto " +
                 std::to_string(kTableRowHeight * static_cast<int>(end - first)) +
                 "px\"><table class=\"rows\">\n<tbody>\n";
        // Rows are added as they stand: finished, with their texts escaped, and with cells in the
        // order of the columns, since the script finds a cell by the position of its heading.
        for (std::size_t i = first; i < end; ++i) table += rows[i];
        table += "</tbody>\n</table></div>\n";
    }
    return table;
}

}  // namespace ratedesk
