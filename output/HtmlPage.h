#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace ratedesk {

// The building blocks of the self-contained pages the tools write (the
// rate-change page, the import-check page): nothing is fetched, every text
// from a sheet or a file name goes through escapeHtml.

// & < > " and ' as character references, for text and attribute values.
std::string escapeHtml(std::string_view text);

// From <!DOCTYPE html> to <body>: the Content-Security-Policy that forbids
// every fetch, the title (escaped here), the shared style and the page's own.
std::string htmlPageStart(std::string_view title, std::string_view pageStyle);

// The sorting script and the closing tags.
std::string htmlPageEnd();

// A table cell holding a count, right-aligned and sorted by its value.
std::string numericCell(std::size_t number);

// Fixed with `decimals` places, trailing zeros dropped, always signed:
// +12.5, -3.
std::string signedFixed(double value, int decimals);

// A change of a rate, which is money: cents, unless it is smaller than a cent.
std::string changeText(double change);

// A heading of a sortable table: key names it in the address
// (page.html#sort=key, #sort=-key for descending); numeric columns sort by
// their cells' data-value and right-align.
struct HtmlColumn {
    std::string_view key;
    std::string_view heading;
    bool numeric = false;
};

// The headings in a table of their own (id) that stays at the top of the
// window, then the rows ("<tr>...</tr>\n" each) in pieces of 200, one table
// each, laid out only near the window; the page's fixed column widths line
// them up. The page's script sorts the rows across the pieces by a clicked
// heading, or by the column its address names.
std::string sortableTable(std::string_view id, std::span<const HtmlColumn> columns,
                          std::span<const std::string> rows);

}  // namespace ratedesk
