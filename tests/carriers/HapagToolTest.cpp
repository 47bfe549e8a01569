/*
 * Runs Excel_HAPAG from the file dialog to the saved workbooks, with ScriptedDialogs answering the
 * dialog and recording every box in order. A test first puts the port table and the rate workbook
 * in place, then scripts the chosen path, then runs the tool, because the tool looks up both
 * during the run. Checks fall on three things: the returned result, the transcript of the dialogs
 * and the files left on disk. A failing run must throw, show no box and leave no output behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/carriers/SavedCells.h"
#include "tests/carriers/ToolFolder.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tools/HapagTool.h"
#include "workbook/Workbook.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using test::ScriptedDialogs;
using test::TempFolder;
using Lines = std::vector<std::string>;

const fs::path kHapag = test::kCarrierFixtures / "hapag";

class HapagTool : public test::ToolFolder {
  protected:
    HapagTool() : ToolFolder(kHapag) {}
};

TEST_F(HapagTool, ConvertsSavesWarnsOfUnresolvedPortsAndCompletes) {
    portTable(kHapag / "port_codes.xlsx");
    // The copy's name has a blank and two dots on purpose: the outputs are named after the part
    // before the first dot, so "asia rates.old.xlsx" gives "asia rates_Filled.xls".
    const fs::path path = source(kHapag / "hapag_rates.xlsx", "asia rates.old.xlsx");
    ScriptedDialogs dialogs({path.string()});
    Lines onDiskAtWarning;
    // Lists the folder at the moment the mismatch warning appears, which shows whether the outputs
    // were already saved by then. The later "Import Check" box has another title and does not
    // overwrite the list.
    dialogs.onBox([&](const test::RecordedBox& box) {
        if (box.title == "Warning") onDiskAtWarning = rateFiles();
    });

    const HapagResult result = Excel_HAPAG(dialogs);

    EXPECT_EQ(result.fileName, "asia rates");
    EXPECT_EQ(result.lineCount, 11);
    EXPECT_EQ(result.polMismatches, 5);
    const std::vector<UnresolvedText> unresolved{{" Ningbo", 3}, {"Xyz", 1}, {"Qingdao,", 1}};
    EXPECT_EQ(result.unresolved, unresolved);

    const Lines files{"asia rates.old.xlsx", "asia rates_CubicValues.xls", "asia rates_Filled.xls"};
    EXPECT_EQ(rateFiles(), files);
    EXPECT_EQ(onDiskAtWarning, files) << "the warning came before the save";
    EXPECT_EQ(dialogs.transcript(), (Lines{"owner centred", "ask Select HAPAG Excel Sheet",
                                           "box warning Warning: 5 POL mismatches found",
                                           "box information Process Status: Process Completed",
                                           // rows without an origin, a zero and a day-text expiry
                                           "box warning Import Check: 3 rows would be refused by "
                                           "the import"}));
    // An ASSERT, since the next line indexes the first box; with too few boxes the test must stop
    // here.
    ASSERT_EQ(dialogs.boxes().size(), 3u);
    EXPECT_EQ(dialogs.boxes()[0].details, unresolvedDetails(unresolved));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(test::requestText(dialogs.requests()[0]),
              "/ | excel files *.xls | excel files *.xlsx | all files *.*");
}

// The table is read from the working folder on every run, not kept.
TEST_F(HapagTool, ReadsThePortTableAfreshEachRun) {
    const fs::path path = source(kHapag / "hapag_rates.xlsx", "hapag.xlsx");
    // The path is given twice because each of the two runs asks for a file once.
    ScriptedDialogs dialogs({path.string(), path.string()});
    portTable(kHapag / "port_codes.xlsx");
    EXPECT_EQ(Excel_HAPAG(dialogs).polMismatches, 5);
    portTable(test::kCarrierFixtures / "ports" /
              "port_codes_rules.xlsx");  // knows none of the names
    // The 5 rows that missed before still do, joined by the rows whose names the first table
    // resolved: 3 for "Busan", 4 for the two places cut at "(", and 1 for "Shanghai", so 5 + 3 + 4
    // + 1 = 13. Codes taken straight from column J need no table and stay unmarked.
    EXPECT_EQ(Excel_HAPAG(dialogs).polMismatches, 13);
}

TEST_F(HapagTool, HeadingOnTheLastRowSavesHeadingsOnlyWithoutAWarning) {
    portTable(kHapag / "port_codes.xlsx");
    const fs::path path = source(kHapag / "hapag_heading_last_row.xlsx", "empty.xlsx");
    ScriptedDialogs dialogs({path.string()});
    const HapagResult result = Excel_HAPAG(dialogs);
    EXPECT_EQ(result.lineCount, 0);
    EXPECT_EQ(result.polMismatches, 0);
    EXPECT_EQ(dialogs.transcript(), (Lines{"owner centred", "ask Select HAPAG Excel Sheet",
                                           "box information Process Status: Process Completed"}));
    // Filled has its heading row even without rates, while CubicValues has no heading and so stays
    // empty.
    EXPECT_EQ(workbook::openWorkbook(rates_ / "empty_Filled.xls").sheet(0).rows(), 1u);
    EXPECT_EQ(workbook::openWorkbook(rates_ / "empty_CubicValues.xls").sheet(0).rows(), 0u);
}

// Every failure leaves the tool for the job run, with no box and no output.
TEST_F(HapagTool, FailuresEscapeWithTheirCauseAndWriteNothing) {
    // A row gives the rate fixture, the port table, a part of the expected message and, where set,
    // that the icon is missing. The fixture is always stored as rates.xlsx, so the Python script
    // fails by its content and not by its extension.
    const test::FailingRun cases[] = {
        {"icon missing", "hapag/hapag_rates.xlsx", "hapag/port_codes.xlsx", "Ondrel.ico", true},
        {"dialog cancelled", "", "hapag/port_codes.xlsx", ""},
        {"not a workbook", "hapag/make_fixtures.py", "hapag/port_codes.xlsx", "not a workbook"},
        {"no port table", "hapag/hapag_rates.xlsx", "", "port_codes.xlsx"},
        {"number in the table's names", "hapag/hapag_rates.xlsx",
         "ports/port_codes_number_name.xlsx", "E2"},
        {"no \"Area From\"", "hapag/hapag_no_area_from.xlsx", "hapag/port_codes.xlsx",
         "\"Area From\""},
        {"sheet ends at column AB", "hapag/hapag_narrow_sheet.xlsx", "hapag/port_codes.xlsx",
         "AI3"},
        {"a number for the places", "hapag/hapag_number_location.xlsx", "hapag/port_codes.xlsx",
         "I3"},
    };
    for (const test::FailingRun& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder and fresh dialogs for each case, so that the checks below see nothing of
        // an earlier run.
        TempFolder folder;
        ScriptedDialogs dialogs;
        prepare(c, folder.path(), "rates.xlsx", dialogs);
        try {
            Excel_HAPAG(dialogs);
            ADD_FAILURE() << "no failure";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
        EXPECT_TRUE(dialogs.boxes().empty());
        EXPECT_EQ(folder.fileNames(), *c.fixture ? Lines{"rates.xlsx"} : Lines{});
        // A missing icon must stop the run before the user is asked for a file.
        if (c.iconMissing) {
            EXPECT_TRUE(dialogs.requests().empty());
        }
    }
}

}  // namespace
}  // namespace ratedesk
