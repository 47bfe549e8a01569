// The box after a conversion: what it counts, and that it stays away when
// the import would take every row.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "routines/HyundaiTool.h"
#include "routines/ImportCheckBox.h"
#include "routines/MscTool.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingDirectory.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using check::Problem;
using check::Rule;
using check::Severity;
using workbook::CellPosition;

// Column 0 and the message "m" are fillers: the cases vary the sheet, row, rule and value. The
// value matters for places, which are compared with the names in the warning.
Problem error(const char* sheet, std::size_t row, Rule rule, const char* value = "") {
    return {sheet, CellPosition{row, 0}, Severity::Error, rule, "m", value};
}

// The box is left out when the mismatch warning has already accounted for every error. As soon as
// one error remains that it did not cover, all rows with errors are counted, including those of
// the named places.
TEST(ImportCheckBoxText, CountsTheRowsOfErrorsTheMismatchWarningDidNotName) {
    const std::vector<UnresolvedText> named{{"Xiamen", 9}, {"Jebel Ali", 1}};
    struct Case {
        const char* what;
        std::vector<Problem> problems;
        // Kept per case because a run may show no mismatch warning; the list is then empty and its
        // marked places are news to the user.
        std::vector<UnresolvedText> named;
        // No value means that no box is shown at all.
        std::optional<std::string> text;
    };
    // A marked place counts as covered once there was a warning, even if its value is not in the
    // list, as CNSGH shows. A place that is not marked must match a name, with the trailing blank
    // ignored. Rows are counted once: two errors in Filled row 3 make one row, and CubicValues row
    // 3 belongs to Filled row 4 because CubicValues has no heading, so the total is 2. An error
    // without a position has no row to count and gets the sentence about the whole workbook.
    const Case cases[] = {
        {"nothing", {}, named, std::nullopt},
        {"warnings only",
         {{"Filled", CellPosition{1, 18}, Severity::Warning, Rule::DayNumber, "m", ""}},
         named,
         std::nullopt},
        {"marked places once the warning was shown",
         {error("Filled", 1, Rule::Marked, "CNSGH"), error("Filled", 2, Rule::Marked, "Xiamen")},
         named,
         std::nullopt},
        {"marked places without a warning (MSC)",
         {error("Filled", 1, Rule::Marked, "CNSGH")},
         {},
         "1 row would be refused by the import"},
        {"a named place, its blank as MSC writes it",
         {error("Filled", 3, Rule::Place, "Jebel Ali ")},
         named,
         std::nullopt},
        {"a place the warning did not name",
         {error("Filled", 3, Rule::Place, "Wenzhou")},
         named,
         "1 row would be refused by the import"},
        {"two errors of one row, and a rate row of the next",
         {error("Filled", 3, Rule::Date), error("Filled", 3, Rule::Constant),
          error("CubicValues", 3, Rule::Rate)},
         named,
         "2 rows would be refused by the import"},
        {"rows of named places count once another row has an error",
         {error("Filled", 1, Rule::Marked, "CNSGH"), error("Filled", 2, Rule::Place, "Xiamen"),
          error("Filled", 4, Rule::Date)},
         named,
         "3 rows would be refused by the import"},
        {"only the whole sheet",
         {{"CubicValues", std::nullopt, Severity::Error, Rule::Layout, "m", ""}},
         named,
         "The import would refuse the Filled workbook"},
    };
    // The comparison does not stop the loop, so one run reports every failing case, each under its
    // description.
    for (const Case& c : cases) EXPECT_EQ(importCheckText(c.problems, c.named), c.text) << c.what;
}

class ImportCheckBox : public testing::Test {
  protected:
    // Returns the new path, ready to be used as a dialog answer; an existing target makes
    // copy_file throw.
    fs::path copy(const fs::path& from, const std::string& name) {
        fs::copy_file(from, folder.path() / name);
        return folder.path() / name;
    }
    // The order of these two members matters: cwd is initialised from folder, so folder must be
    // declared first. Destruction runs the other way round, and cwd goes before the folder does.
    test::TempFolder folder;
    test::WorkingDirectory cwd{folder.path()};
};

TEST_F(ImportCheckBox, StaysAwayWhenTheImportTakesEveryRow) {
    // This is the sample in the examples folder and not a test fixture. A change there that adds a
    // row the import refuses makes this test fail.
    const fs::path source =
        copy(fs::path(RATEDESK_SOURCE_DIR) / "examples" / "hyundai-sample.xlsx", "HMM.xlsx");
    test::ScriptedDialogs dialogs({source.string()});
    Excel_Hyunday(dialogs);
    // The whole transcript is compared, so a further box of any kind would fail the test.
    EXPECT_EQ(dialogs.transcript(),
              (std::vector<std::string>{"owner centred", "ask Select Hyundai Excel Sheet",
                                        "box information Process Status: Process Completed"}));
}

TEST_F(ImportCheckBox, ComesAfterTheCompletionBoxWithTheProblemsAsDetails) {
    const fs::path fixtures = fs::path(RATEDESK_FIXTURES_DIR) / "msc";
    // MSC is given only the dialogs and looks for the table in the working directory, so the copy
    // has to be there before the call.
    copy(fixtures / "port_codes.xlsx", "port_codes.xlsx");
    const fs::path source = copy(fixtures / "msc_rates.xlsx", "msc.xlsx");
    test::ScriptedDialogs dialogs({source.string()});
    MSC(dialogs);
    // Stops the test before the second box is read if there is none.
    ASSERT_EQ(dialogs.boxes().size(), 2u);
    const test::RecordedBox& box = dialogs.boxes()[1];
    // The text counts rows, while the details list errors: A8 and B8 below are two lines but just
    // one of the 6 rows.
    EXPECT_EQ(dialogs.transcript().back(),
              "box warning Import Check: 6 rows would be refused by the import");
    // One line per error, as `ratedesk check` prints it.
    EXPECT_TRUE(box.details.starts_with(
        "Filled!A8: error: Origin 'Shanghai (CN) ' is still marked red: the port was not found in "
        "the port-code table\n"
        "Filled!B8: error: Dest. 'Jebel Ali ' is still marked red"))
        << box.details;
    // The details are limited to errors, in line with the count, which ignores warnings as well.
    EXPECT_EQ(box.details.find("warning"), std::string::npos) << box.details;
}

}  // namespace
}  // namespace ratedesk
