// The rate-change page: its text here, and what a real browser makes of it
// (Debian's chromium, headless).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compare/RateChangeReport.h"
#include "tests/compare/SavedWorkbooks.h"
#include "tests/support/Browser.h"
#include "tests/support/HtmlRows.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using test::count;
using test::rowNumbers;
using workbook::CellValue;

// Turns a literal into a text cell. Plain numbers in the tables become number cells, and the page
// keeps the two kinds apart: 1000.0 against T("1000") is a change without an amount.
CellValue T(const char* text) { return std::string(text); }

// An entry's place in this list, counted from 1, is the number its row shows on the page, so
// adding or moving an entry shifts the orders expected below. The entries cover a rise, a fall, a
// number against a text, one origin twice and an old rate of zero.
const std::vector<RateDifferenceEntry> kChanges{
    {T("CNSHA"), T("AUEC"), T("40Gp"), 1000.0, 1100.0},
    {T("KRPUS"), T("AUEC"), T("20Gp"), 700.0, 650.0},
    {T("<script>alert(1)</script>"), T("AUEC"), T("40Hc"), 1000.0, T("1000")},
    {T("CNSHA"), T("AUEC"), T("20Gp"), 900.0, 1200.0},
    {T("JPTYO"), T("AUEC"), T("40Gp"), 0.0, 5.0},
};

TEST(RateChangeReportPage, ListsEveryChangeLargestFirstWithItsAmountAndPercent) {
    const std::string page = rateChangeReport("jan.xls", "feb.xls", kChanges);
    // +300, +100, -50, +5, then the change between a number and a text.
    EXPECT_EQ(rowNumbers(page), (std::vector<std::string>{"4", "1", "2", "5", "3"}));
    // data-value carries the unrounded figure and the cell text the rounded one: 700 to 650 is
    // -50, and -50 / 700 gives -7.142857142857142 percent, shown as -7.1%. A change from 0 to 5
    // has an amount but nothing to divide by, so its percent is a dash.
    const std::pair<const char*, const char*> cells[] = {
        {"data-value=\"100.0\">+100</td>", "a rise"},
        {"data-value=\"10.0\">+10%</td>", "its percent"},
        {"data-value=\"-50.0\">-50</td>", "a fall"},
        {"data-value=\"-7.142857142857142\">-7.1%</td>", "rounded to one place"},
        {"<td class=\"num\">1000</td><td class=\"num\">\u2014</td>", "no amount between texts"},
        {"data-value=\"5.0\">+5</td><td class=\"num up\">\u2014</td>", "no percent from zero"},
    };
    for (const auto& [cell, what] : cells) EXPECT_NE(page.find(cell), std::string::npos) << what;
    // Entries 1 and 4 share CNSHA, so five changes come from four origins and make four bars.
    EXPECT_NE(page.find("5 rates changed across 4 origins"), std::string::npos);
    EXPECT_EQ(count(page, "<rect class=\"bar"), 4u);
    EXPECT_NE(page.find("data-origin=\"CNSHA\" data-count=\"2\""), std::string::npos);
}

TEST(RateChangeReportPage, EscapesEveryTextFromTheSheetsAndTheFileNames) {
    const std::vector<RateDifferenceEntry> changes{
        {T("A&B \"quoted\" 'single'"), T("<b>AUEC</b>"), T("40Gp"), T("<i>1</i>"), 2.0}};
    const std::string page = rateChangeReport("<old>.xls", "new&\".xls", changes);
    // The search covers the whole page, so a bare b or i element in the page's own markup would
    // fail here as well.
    for (const char* raw : {"<b>", "<i>", "<old>", "A&B", "new&\""})
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;
    // Finding the escaped forms shows that the texts were kept and not just dropped, which the
    // search above alone would allow.
    for (const char* escaped :
         {"&lt;b&gt;AUEC&lt;/b&gt;", "&lt;i&gt;1&lt;/i&gt;", "&lt;old&gt;.xls",
          "new&amp;&quot;.xls", "A&amp;B &quot;quoted&quot; &#39;single&#39;"})
        EXPECT_NE(page.find(escaped), std::string::npos) << escaped;
}

TEST(RateChangeReportPage, FetchesNothing) {
    const std::string page = rateChangeReport("jan.xls", "feb.xls", kChanges);
    // Under this policy the browser refuses a kind of load that no later directive allows; the
    // loop below checks that the page does not even ask.
    EXPECT_NE(page.find("content=\"default-src 'none';"), std::string::npos);
    // These are plain substrings, matched in styles and scripts too, so even an XML namespace
    // address that is never fetched would fail.
    for (const char* reference : {"src=", "href=", "http:", "https:", "url("})
        EXPECT_EQ(page.find(reference), std::string::npos) << reference;
}

TEST(RateChangeReportPage, NoChangesMakeAPageWithoutChartOrRows) {
    const std::string page = rateChangeReport("jan.xls", "feb.xls", {});
    EXPECT_NE(page.find("No rate changed."), std::string::npos);
    EXPECT_EQ(page.find("<svg"), std::string::npos);
    EXPECT_TRUE(rowNumbers(page).empty());
}

TEST(RateChangeReportPage, ChartShowsTheFortyOriginsWithMostChanges) {
    std::vector<RateDifferenceEntry> changes;
    for (int i = 0; i < 45; ++i)
        changes.push_back({std::string("P") + std::to_string(i), T("AUEC"), T("20Gp"), 1.0, 2.0});
    // P44 comes last in the input, and this second change puts it ahead of the other 44 origins by
    // count. A chart of the first forty origins met would leave it out.
    changes.push_back({T("P44"), T("AUEC"), T("40Gp"), 1.0, 2.0});
    const std::string page = rateChangeReport("jan.xls", "feb.xls", changes);
    EXPECT_EQ(count(page, "<rect class=\"bar"), 40u);
    EXPECT_NE(page.find("data-origin=\"P44\" data-count=\"2\""), std::string::npos);
    EXPECT_NE(page.find("and 5 more origins"), std::string::npos);
}

// Writes the kChanges page to a file before each test, which then loads it in the browser. A test
// may call write again to put another page in its place.
class RateChangeReportInBrowser : public test::PageInBrowser {
  protected:
    RateChangeReportInBrowser() : PageInBrowser("jan_rate_changes.html") {}
    void SetUp() override {
        PageInBrowser::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the page
        // would still be written.
        if (IsSkipped()) return;
        write(rateChangeReport("jan.xls", "feb.xls", kChanges));
    }
};

TEST_F(RateChangeReportInBrowser, ShowsTheRowsTheBarsAndMarkupFromACellAsText) {
    const std::string dom = browser.dumpDom(page);
    EXPECT_EQ(rowNumbers(dom), (std::vector<std::string>{"4", "1", "2", "5", "3"}));
    EXPECT_EQ(count(dom, "<rect class=\"bar"), 4u);
    EXPECT_NE(dom.find("<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>"), std::string::npos);
    EXPECT_EQ(count(dom, "<script"), 1u) << "a cell's markup became an element";
    EXPECT_NE(dom.find("<strong id=\"old-file\">jan.xls</strong>"), std::string::npos);
    EXPECT_NE(dom.find("<strong id=\"new-file\">feb.xls</strong>"), std::string::npos);
}

// The page's own script sorts; its address can ask for a column.
TEST_F(RateChangeReportInBrowser, SortsByTheColumnItsAddressNames) {
    // Entries 4 and 1 both start at CNSHA and stay in that order because the page loads with the
    // larger change first.
    const std::string byOrigin = browser.dumpDom(page, "#sort=origin");
    // "<" sorts before letters; equal origins keep their order.
    EXPECT_EQ(rowNumbers(byOrigin), (std::vector<std::string>{"3", "4", "1", "5", "2"}));
    EXPECT_NE(byOrigin.find("data-key=\"origin\" data-type=\"text\" aria-sort=\"ascending\""),
              std::string::npos);
    // Descending by amount; the row without one stays last.
    EXPECT_EQ(rowNumbers(browser.dumpDom(page, "#sort=-change")),
              (std::vector<std::string>{"4", "1", "5", "2", "3"}));
}

// A long table comes in pieces; sorting orders the rows across all of them
// and leaves each piece as full as it was.
TEST_F(RateChangeReportInBrowser, SortsTheRowsOfEveryPieceTogether) {
    std::vector<RateDifferenceEntry> changes;
    std::vector<std::pair<std::string, std::string>> byOrigin;  // origin, "#"
    for (int i = 0; i < 450; ++i) {
        // 7 and 450 share no factor, so the origins are distinct but scrambled: rows 1, 2 and 3
        // get P1000, P1007 and P1014. Starting at 1000 keeps four digits, so text order is number
        // order.
        const std::string origin = "P" + std::to_string(1000 + (i * 7) % 450);
        // Row i + 1 changes by exactly i + 1, so largest first means 450 down to 1.
        changes.push_back({origin, T("AUEC"), T("20Gp"), 1000.0, 1001.0 + i});
        byOrigin.emplace_back(origin, std::to_string(i + 1));
    }
    write(rateChangeReport("jan.xls", "feb.xls", changes));
    std::sort(byOrigin.begin(), byOrigin.end());
    std::vector<std::string> ascending, largestFirst;
    for (const auto& [origin, number] : byOrigin) ascending.push_back(number);
    for (int n = 450; n >= 1; --n) largestFirst.push_back(std::to_string(n));

    const std::string loaded = browser.dumpDom(page);
    // 450 rows fill pieces of 200, 200 and 50.
    EXPECT_EQ(count(loaded, "<div class=\"piece\""), 3u);
    EXPECT_EQ(rowNumbers(loaded), largestFirst);
    const std::string sorted = browser.dumpDom(page, "#sort=origin");
    EXPECT_EQ(rowNumbers(sorted), ascending);
    EXPECT_EQ(count(sorted, "<div class=\"piece\""), 3u);
    EXPECT_EQ(count(sorted, "</tbody>"), 3u);
    const auto firstPiece = sorted.find("<div class=\"piece\"");
    EXPECT_EQ(
        rowNumbers(sorted.substr(firstPiece, sorted.find("</tbody>", firstPiece) - firstPiece))
            .size(),
        200u);
}

// Writes docs/rate-report.png. Not part of the test run:
//   build/tests/compare_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshot*'
TEST_F(RateChangeReportInBrowser, DISABLED_ScreenshotForTheDocs) {
    const std::vector<RateDifferenceEntry> changes{
        {T("CNSHA"), T("AUEC"), T("40Gp"), 2100.0, 2350.0},
        {T("CNSHA"), T("AUEC"), T("40Hc"), 2150.0, 2400.0},
        {T("CNTAO"), T("AUEC"), T("20Gp"), 1250.0, 1190.0},
        {T("KRPUS"), T("AUEC"), T("20Gp"), 980.5, 1005.0},
        {T("KRPUS"), T("AUEC"), T("40Gp"), 1800.0, 1850.0},
        {T("KRPUS"), T("AUEC"), T("40Hc"), 1850.0, 1900.0},
        {T("JPTYO"), T("AUEC"), T("40Gp"), 2600.0, 2450.0},
        {T("CNXMN"), T("AUEC"), T("20Gp"), T("ON REQUEST"), 1320.0},
    };
    write(rateChangeReport("HMM.2021-03.xls", "HMM.2021-04.xls", changes));
    const fs::path png = fs::path(RATEDESK_SOURCE_DIR) / "docs" / "rate-report.png";
    // The picture's path and the page's address are quoted because both become part of one command
    // line.
    browser.run("--hide-scrollbars --window-size=900,720 --screenshot=" +
                test::shellQuote(png.string()) + " " + test::shellQuote("file://" + page.string()));
    EXPECT_TRUE(fs::exists(png));
}

}  // namespace
}  // namespace ratedesk
