// The texts that tell a batch: the totals, the summary box's text and its
// one line per sheet, a sheet named apart, and the work line while it runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/jobs/BatchSummary.h"

namespace ratedesk {
namespace {

// Builds sheet outcomes by hand, with no workbook or folder involved, and compares the totals and
// texts made from them with literal values. Two helpers fill the outcomes, one for converted
// sheets with the carrier fixed at HSUD, the other for sheets that ended with a cause. The tests
// then set whatever further fields a case needs, such as warnings or outputs. Texts are compared
// whole, so punctuation, plurals and order are all part of what is held fixed.
SheetOutcome converted(std::string path, long long lines, long long unresolved) {
    SheetOutcome outcome;
    outcome.path = std::move(path);
    outcome.carrier = "HSUD";
    outcome.state = SheetState::Converted;
    outcome.lines = lines;
    outcome.unresolved = unresolved;
    return outcome;
}

// An empty carrier matters to the text: the details line then goes from the file name straight to
// the state, "c.xlsx: failed: ...", where "OOCL" gives "b.xls: OOCL, failed: ...".
SheetOutcome ended(std::string path, SheetState state, std::string carrier, std::string cause) {
    SheetOutcome outcome;
    outcome.path = std::move(path);
    outcome.carrier = std::move(carrier);
    outcome.state = state;
    outcome.cause = std::move(cause);
    return outcome;
}

TEST(BatchSummary, TotalsCountEachStateAndTheLinesOfConvertedSheetsAlone) {
    SheetOutcome failed = ended("b.xlsx", SheetState::Failed, "HSUD", "stopped");
    failed.lines = 100;  // a failed sheet's lines are on no disk
    const std::vector<SheetOutcome> outcomes{
        converted("a.xlsx", 7, 2), failed, converted("c.xlsx", 5, 0),
        ended("d_Filled.xls", SheetState::Skipped, "", "named as one of our outputs")};
    const BatchTotals totals = batchTotals(outcomes);
    EXPECT_EQ(totals.converted, 2u);
    EXPECT_EQ(totals.failed, 1u);
    EXPECT_EQ(totals.skipped, 1u);
    // 7 + 5 from the two converted sheets; 112 would mean the failed sheet's 100 had been added.
    EXPECT_EQ(totals.lines, 12);
    EXPECT_EQ(totals.unresolved, 2);
}

TEST(BatchSummary, TheBoxTextAndTheWorkLine) {
    struct Case {
        BatchTotals totals;
        const char* text;
    };
    // Only a count of exactly one takes the singular, so 0 reads "0 sheets". The failed count is
    // told even at zero, the skipped count only when there is one. The first case has 3 lines and
    // its text leaves them out.
    const Case cases[] = {
        {{.converted = 1, .failed = 0, .skipped = 0, .lines = 3, .unresolved = 0},
         "1 sheet converted, 0 failed"},
        {{.converted = 5, .failed = 1, .skipped = 0, .lines = 0, .unresolved = 0},
         "5 sheets converted, 1 failed"},
        {{.converted = 0, .failed = 2, .skipped = 3, .lines = 0, .unresolved = 0},
         "0 sheets converted, 2 failed, 3 skipped"},
    };
    for (const Case& c : cases) EXPECT_EQ(batchSummaryText(c.totals), c.text);

    struct Progress {
        BatchProgress progress;
        const char* line;
    };
    // The noun follows the total and not the number done. The running sheet's name is given in the
    // first case and does not appear in the line.
    const Progress lines[] = {
        {{.done = 0, .total = 1, .running = {"a.xlsx"}}, "Converting 1 sheet: 0 done\u2026"},
        {{.done = 2, .total = 5, .running = {}}, "Converting 5 sheets: 2 done\u2026"},
    };
    for (const Progress& p : lines) EXPECT_EQ(batchProgressText(p.progress), p.line);
}

TEST(BatchSummary, OneLinePerSheetInTheDetails) {
    SheetOutcome warned = converted("in/one.xlsx", 1, 1);
    warned.warnings = {"Warning: 1 POL mismatch (Wenzhou)", "Import Check: 1 row would be refused"};
    SheetOutcome apart = converted("in/HMM.April.xlsx", 2, 0);
    apart.carrier = "Hyundai";
    apart.outputs = {"in/HMM.April.xlsx_Filled.xls", "in/HMM.April.xlsx_CubicValues.xls"};
    apart.namedApartFrom = "in/HMM.March.xlsx";

    struct Case {
        const char* what;
        SheetOutcome outcome;
        const char* line;
    };
    // File names are cut from their folders at either kind of slash, on every platform:
    // "C:\\Rates\\HSUD.xlsx" must give "HSUD.xlsx" where a backslash is no separator too.
    const Case cases[] = {
        {"converted", converted("C:\\Rates\\HSUD.xlsx", 7, 0),
         "HSUD.xlsx: HSUD, 7 lines, 0 unresolved"},
        {"its warnings after it", warned,
         "one.xlsx: HSUD, 1 line, 1 unresolved; Warning: 1 POL mismatch (Wenzhou); Import Check: "
         "1 row would be refused"},
        {"named apart", apart,
         "HMM.April.xlsx: Hyundai, 2 lines, 0 unresolved; saved as HMM.April.xlsx_Filled.xls and "
         "HMM.April.xlsx_CubicValues.xls, apart from the outputs of HMM.March.xlsx"},
        {"failed with a carrier", ended("x/b.xls", SheetState::Failed, "OOCL", "not an OOXML file"),
         "b.xls: OOCL, failed: not an OOXML file"},
        {"failed without one",
         ended("c.xlsx", SheetState::Failed, "", "no carrier's layout fits; ..."),
         "c.xlsx: failed: no carrier's layout fits; ..."},
        {"skipped", ended("d_Filled.xls", SheetState::Skipped, "", "named as one of our outputs"),
         "d_Filled.xls: skipped: named as one of our outputs"},
    };
    std::string all;
    std::vector<SheetOutcome> outcomes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each outcome is first told alone, so a wrong line shows under its own trace before the
        // joined text is compared.
        const SheetOutcome one[] = {c.outcome};
        EXPECT_EQ(batchSummaryDetails(one), std::string(c.line) + "\n");
        all += std::string(c.line) + "\n";
        outcomes.push_back(c.outcome);
    }
    EXPECT_EQ(batchSummaryDetails(outcomes), all) << "in the order of the outcomes";
    EXPECT_EQ(namedApartText(apart),
              "saved as HMM.April.xlsx_Filled.xls and HMM.April.xlsx_CubicValues.xls, apart from "
              "the outputs of HMM.March.xlsx");
}

}  // namespace
}  // namespace ratedesk
