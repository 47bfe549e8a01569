// The changes page: its text here, and what a real browser makes of it
// (Debian's chromium, headless), planted changes and 20,000 of them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "changes/ChangeFiles.h"
#include "changes/ChangesReport.h"
#include "tests/changes/Conversions.h"
#include "tests/support/Browser.h"
#include "tests/support/HtmlRows.h"

namespace ratedesk::changes {
namespace {

namespace fs = std::filesystem;
using test::count;
using test::rowNumbers;

// Builds one lane line as both kinds of test need it. Origin, rate and expiry vary; the rest is
// fixed, so two calls with the same arguments give equal lines and a difference between two lines
// comes only from what the caller passed.
ConversionLine line(std::string origin, workbook::CellValue rate,
                    std::string expiry = "31-03-2021") {
    ConversionLine l;
    l.filledRow = 2;
    // Empty text goes into each cell first, so the columns not set below hold a text value too.
    for (auto& cell : l.cells) cell = std::string();
    l.cells[0] = std::move(origin);
    l.cells[1] = std::string("AUMEL");
    l.cells[6] = std::string("20GP");
    l.cells[10] = std::string("FAK");
    // Dates are plain text here, and the page is expected to show them exactly as written.
    l.cells[kStartColumn] = std::string("01-03-2021");
    l.cells[kExpiryColumn] = std::move(expiry);
    l.rate = std::move(rate);
    return l;
}

// Numbered 1 to 5 in kind order; shown 2 (-300), 1 (+100), then 3, 4, 5.
ConversionChanges planted() {
    ConversionChanges c;
    c.carrier = Carrier::HAPAG;
    // Before: CNSHA, KRPUS, CNNGB and CNTAO. After: the same first three and JPTYO. One lane
    // dropped and one added leave both counts at 4.
    c.oldLines = c.newLines = 4;
    c.changes = {
        {ChangeKind::RateUp, line("CNSHA", 1000.0), line("CNSHA", 1100.0), 100.0, 10.0},
        {ChangeKind::RateDown, line("KRPUS", 1000.0), line("KRPUS", 700.0), -300.0, -30.0},
        {ChangeKind::Validity, line("<b>CNNGB</b>", 900.0),
         line("<b>CNNGB</b>", 900.0, "30-04-2021"), std::nullopt, std::nullopt},
        {ChangeKind::NewLane, std::nullopt, line("JPTYO", 1200.0), std::nullopt, std::nullopt},
        {ChangeKind::DroppedLane, line("CNTAO", 800.0), std::nullopt, std::nullopt, std::nullopt},
    };
    return c;
}

TEST(ChangesReportPage, SaysWhatChangedAndEscapesTexts) {
    // The angle brackets in the file name and in the CNNGB origin are there to be escaped in the
    // page.
    const std::string page = changesReport("<jan>_Filled.xls", "feb_Filled.xls", planted());
    EXPECT_NE(page.find("1 rate up, 1 rate down, 1 validity change, 1 new lane, 1 dropped lane."),
              std::string::npos);
    EXPECT_NE(page.find("<span id=\"carrier\">HAPAG</span>, 4 \u2192 4 lines"), std::string::npos);
    EXPECT_NE(page.find("&lt;jan&gt;_Filled.xls"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;CNNGB&lt;/b&gt;"), std::string::npos);
    // Holds for the whole page, so its own markup can't use this tag either.
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("<td>01-03-2021 to 31-03-2021</td><td>01-03-2021 to 30-04-2021</td>"),
              std::string::npos);
    // The data-value attribute carries the number with its decimal, while the cell shows the short
    // text: -300.0 as -300, -30.0 as -30%.
    EXPECT_NE(page.find("data-value=\"-300.0\">-300</td><td class=\"num down\" "
                        "data-value=\"-30.0\">-30%</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>Comm.Code FAK</td>"), std::string::npos);
    // Rows keep the number of their place in the list but are shown by size of change, whatever
    // its sign: 300 down comes before 100 up. Rows without a change in rate follow in list order.
    EXPECT_EQ(rowNumbers(page), (std::vector<std::string>{"2", "1", "3", "4", "5"}));
    EXPECT_NE(page.find("content=\"default-src 'none';"), std::string::npos);
    // The page must stand alone, so even a harmless link or a namespace address in its markup
    // fails here.
    for (const char* reference : {"src=", "href=", "http:", "https:", "url("})
        EXPECT_EQ(page.find(reference), std::string::npos) << reference;
}

TEST(ChangesReportPage, NothingChanged) {
    ConversionChanges none;
    none.carrier = Carrier::MSC;
    const std::string page = changesReport("a_Filled.xlsx", "b_Filled.xlsx", none);
    EXPECT_NE(page.find("Nothing changed."), std::string::npos);
    EXPECT_TRUE(rowNumbers(page).empty());
}

class ChangesReportInBrowser : public test::PageInBrowser {
  protected:
    ChangesReportInBrowser() : PageInBrowser("feb_changes.html") {}
};

// The page of two real conversions, as the command writes it.
TEST_F(ChangesReportInBrowser, ShowsThePlantedChangesAndSortsByAddress) {
    const test::PlantedPair pair = test::convertPlanted("hapag", folder.path());
    const ComparedFiles compared = compareFiles(pair.before, pair.after);
    write(changesReport("hapag_before_Filled.xls", "hapag_after_Filled.xls", compared.changes));
    const std::string dom = browser.dumpDom(page);
    // The two rate changes are +100 and -100, equal in size, so they stay in list order.
    EXPECT_EQ(rowNumbers(dom), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Matching from the tag's end to the closing cell tag counts whole table cells only, not the
    // same words in the summary sentence.
    for (const char* kind : {"rate up", "rate down", "validity", "new lane", "dropped lane"})
        EXPECT_EQ(count(dom, std::string(">") + kind + "</td>"), 1u) << kind;
    EXPECT_NE(dom.find("<td>2021-03-01 to 2021-03-31</td><td>2021-03-01 to 2021-04-30</td>"),
              std::string::npos);
    // The part after # picks the column to sort by as the page loads; a leading minus makes it
    // descending.
    const std::string byKind = browser.dumpDom(page, "#sort=-kind");
    // rate up, rate down, new lane, dropped lane, validity; descending.
    EXPECT_EQ(rowNumbers(byKind), (std::vector<std::string>{"3", "1", "2", "4", "5"}));
    EXPECT_NE(byKind.find("data-key=\"kind\" data-type=\"text\" aria-sort=\"descending\""),
              std::string::npos);
}

// 20,000 changes: every row is there, in pieces, and sorting by the change
// orders them across all of them.
TEST_F(ChangesReportInBrowser, TwentyThousandRowsLoadAndSort) {
    constexpr int kRows = 20000;
    ConversionChanges many;
    many.carrier = Carrier::OOCL;
    many.oldLines = many.newLines = kRows;
    for (int i = 0; i < kRows; ++i) {
        // 7919 shares no factor with 20000, so the remainders run through 0 to 19999 in scattered
        // order and the changes through -10000 to 9999. The largest product, about 158 million,
        // still fits an int.
        const double change = ((i * 7919) % kRows) - kRows / 2.0;  // each once
        // From a rate of 50000, the new rates stay between 40000 and 59999, and change / 500 is
        // the percentage: -10000 gives -20.
        many.changes.push_back({change > 0 ? ChangeKind::RateUp : ChangeKind::RateDown,
                                line("P" + std::to_string(i), 50000.0),
                                line("P" + std::to_string(i), 50000.0 + change), change,
                                change / 500.0});
    }
    write(changesReport("jan_Filled.xls", "feb_Filled.xls", many));
    const std::string dom = browser.dumpDom(page, "#sort=change");
    // 100 pieces for 20,000 rows comes to 200 rows a piece.
    EXPECT_EQ(count(dom, "<div class=\"piece\""), 100u);
    const std::vector<std::string> numbers = rowNumbers(dom);
    // Stops the test on a wrong count, so front() below is never called on an empty list.
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kRows));
    // The smallest change first: -10000 is row i with (i * 7919) % 20000 == 0.
    EXPECT_EQ(numbers.front(), "1");
    EXPECT_NE(dom.find("data-key=\"change\" data-type=\"number\" class=\"num\" "
                       "aria-sort=\"ascending\""),
              std::string::npos);
}

}  // namespace
}  // namespace ratedesk::changes
