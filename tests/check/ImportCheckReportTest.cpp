// The import-check page: its text here, and what a real browser makes of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check/ImportCheckReport.h"
#include "tests/support/Browser.h"
#include "tests/support/HtmlRows.h"

namespace ratedesk {
namespace {

using check::Problem;
using check::Rule;
using check::Severity;
using test::count;
using test::rowNumbers;
using workbook::CellPosition;

// Cell positions count from 0: {1, 18} is S2 and {2, 1} is B3. The page numbers the problems 1 to
// 4 in this order, and the tests tell rows apart by those numbers, so adding or moving an entry
// changes their expected lists.
const std::vector<Problem> kProblems{
    {"Filled", CellPosition{1, 18}, Severity::Warning, Rule::DayNumber,
     "Start Date is a day number", ""},
    {"Filled", CellPosition{9, 0}, Severity::Error, Rule::Place,
     "Origin '<script>alert(1)</script>' is not a location code", "<script>alert(1)</script>"},
    {"CubicValues", std::nullopt, Severity::Error, Rule::Layout, "CubicValues has 3 rate rows", ""},
    {"Filled", CellPosition{2, 1}, Severity::Error, Rule::Place, "Dest. is empty", ""},
};

TEST(ImportCheckPage, CountsAndListsEveryProblemErrorsFirst) {
    const std::string page =
        check::importCheckReport("HMM_Filled.xls", "HMM_CubicValues.xls", kProblems);
    // Errors 2, 3 and 4 keep their given order and warning 1 moves to the end, still with its own
    // number.
    EXPECT_EQ(rowNumbers(page), (std::vector<std::string>{"2", "3", "4", "1"}));
    EXPECT_NE(page.find("3 errors</span>"), std::string::npos);
    EXPECT_NE(page.find("1 warning</span>"), std::string::npos);
    EXPECT_NE(page.find("<td>Filled</td><td>B3</td><td class=\"num\" data-value=\"3\">3</td>"
                        "<td class=\"error\">error</td>"),
              std::string::npos);
    // A problem of a whole sheet has no position, so its cell and row columns stay empty.
    EXPECT_NE(page.find("<td>CubicValues</td><td></td><td class=\"num\"></td>"), std::string::npos);
}

TEST(ImportCheckPage, EscapesTextsAndFetchesNothing) {
    // The empty second name stands for a missing CubicValues workbook, which the page has to say
    // in words.
    const std::string page = check::importCheckReport("<b>&\".xls", "", kProblems);
    for (const char* raw : {"<b>", "<script>alert", "&\".xls"})
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;
    EXPECT_NE(page.find("&lt;b&gt;&amp;&quot;.xls"), std::string::npos);
    EXPECT_NE(page.find("no CubicValues workbook: rates not checked"), std::string::npos);
    EXPECT_NE(page.find("content=\"default-src 'none';"), std::string::npos);
    // None of these may occur anywhere in the page, not even in a message, so the fixture texts
    // must stay free of them too.
    for (const char* reference : {"src=", "href=", "http:", "https:", "url("})
        EXPECT_EQ(page.find(reference), std::string::npos) << reference;
}

TEST(ImportCheckPage, NoProblemSaysSo) {
    const std::string page = check::importCheckReport("HMM_Filled.xls", "HMM_CubicValues.xls", {});
    EXPECT_NE(page.find("No problem found"), std::string::npos);
    EXPECT_TRUE(rowNumbers(page).empty());
}

class ImportCheckPageInBrowser : public test::PageInBrowser {
  protected:
    ImportCheckPageInBrowser() : PageInBrowser("HMM_check.html") {}
    void SetUp() override {
        PageInBrowser::SetUp();
        // A skip in the base SetUp returns only from that function. Without this line the page
        // would still be written for a test that is already skipped.
        if (IsSkipped()) return;
        write(check::importCheckReport("HMM_Filled.xls", "HMM_CubicValues.xls", kProblems));
    }
};

TEST_F(ImportCheckPageInBrowser, ShowsEveryProblemAndMarkupFromACellAsText) {
    const std::string dom = browser.dumpDom(page);
    EXPECT_EQ(rowNumbers(dom), (std::vector<std::string>{"2", "3", "4", "1"}));
    EXPECT_NE(dom.find("Origin '&lt;script&gt;alert(1)&lt;/script&gt;' is not a location code"),
              std::string::npos);
    // The one script element allowed is the page's own; a second would come from the text of
    // problem 2.
    EXPECT_EQ(count(dom, "<script"), 1u) << "a cell's markup became an element";
    EXPECT_NE(dom.find("<strong id=\"filled-file\">HMM_Filled.xls</strong>"), std::string::npos);
}

TEST_F(ImportCheckPageInBrowser, SortsByTheColumnItsAddressNames) {
    // Rows by number, the problem of the whole sheet (no row) last.
    EXPECT_EQ(rowNumbers(browser.dumpDom(page, "#sort=row")),
              (std::vector<std::string>{"1", "4", "2", "3"}));
    // The minus turns the order round, so the warning leads.
    EXPECT_EQ(rowNumbers(browser.dumpDom(page, "#sort=-severity")),
              (std::vector<std::string>{"1", "2", "3", "4"}));
    const std::string bySheet = browser.dumpDom(page, "#sort=sheet");
    // CubicValues sorts before Filled. The three Filled rows tie and keep the page's order of 2,
    // 4, 1, errors first, rather than going back to 1, 2, 4.
    EXPECT_EQ(rowNumbers(bySheet), (std::vector<std::string>{"3", "2", "4", "1"}));
    EXPECT_NE(bySheet.find("data-key=\"sheet\" data-type=\"text\" aria-sort=\"ascending\""),
              std::string::npos);
}

}  // namespace
}  // namespace ratedesk
