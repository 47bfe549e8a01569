/*
 * Runs the HAPAG converter on fixture sheets copied into a test folder, with scripted answers in
 * place of the file dialog. A test first places the port table and the source sheet, then calls
 * Excel_HAPAG and compares the returned counts, the transcript of dialogs and the files left in
 * the rates folder. The failure cases at the end feed a shared suite whose test body is defined
 * with the other converter tools.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "routines/HapagTool.h"
#include "tests/carriers/ConverterTools.h"
#include "tests/carriers/SavedCells.h"
#include "tests/carriers/ToolFolder.h"
#include "tests/support/ScriptedDialogs.h"
#include "workbook/Workbook.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using test::ConverterToolFailure;
using test::PortTable;
using test::ScriptedDialogs;
using test::ToolFailure;
using Lines = std::vector<std::string>;

const fs::path kHapag = test::kCarrierFixtures / "hapag";

class HapagTool : public test::ToolFolder {
  protected:
    HapagTool() : ToolFolder(kHapag) {}
};

// The source name has two dots on purpose: the result and both output names keep what stands
// before the first one, so "asia rates.old.xlsx" gives "asia rates" and "asia rates_Filled.xls".
TEST_F(HapagTool, ConvertsSavesWarnsOfUnresolvedPortsAndCompletes) {
    portTable(kHapag / "port_codes.xlsx");
    const fs::path path = source(kHapag / "hapag_rates.xlsx", "asia rates.old.xlsx");
    ScriptedDialogs dialogs({path.string()});
    Lines onDiskAtWarning;
    // Captures the folder while the Warning box is up; the later comparison with the final list
    // proves that both outputs were already saved by then.
    dialogs.onBox([&](const test::RecordedBox& box) {
        if (box.title == "Warning") onDiskAtWarning = rateFiles();
    });

    const HapagResult result = Excel_HAPAG(dialogs);

    EXPECT_EQ(result.fileName, "asia rates");
    EXPECT_EQ(result.lineCount, 11);
    EXPECT_EQ(result.polMismatches, 5);
    // The texts are expected as they stand in the sheet, with the leading space and the trailing
    // comma. Their counts add up to the mismatches above: 3 + 1 + 1 = 5.
    const std::vector<UnresolvedText> unresolved{{" Ningbo", 3}, {"Xyz", 1}, {"Qingdao,", 1}};
    EXPECT_EQ(result.unresolved, unresolved);

    const Lines files{"asia rates.old.xlsx", "asia rates_CubicValues.xls", "asia rates_Filled.xls"};
    EXPECT_EQ(rateFiles(), files);
    EXPECT_EQ(onDiskAtWarning, files) << "the warning came before the save";
    EXPECT_EQ(dialogs.transcript(),
              (Lines{"owner centred", "ask Select HAPAG Excel Sheet",
                     "box warning Warning: 5 POL mismatches found",
                     "box information Process Status: Process Completed",
                     // rows without an origin, a zero and a day-text expiry, and
                     // those of unresolved places, as `ratedesk check` counts
                     "box warning Import Check: 8 rows would be refused by "
                     "the import"}));
    // Fatal on a mismatch, as the details of the first box are read next. The three are the
    // mismatch warning, the completion notice and the import check.
    ASSERT_EQ(dialogs.boxes().size(), 3u);
    EXPECT_EQ(dialogs.boxes()[0].details, unresolvedDetails(unresolved));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(test::requestText(dialogs.requests()[0]),
              "/ | excel files *.xls | excel files *.xlsx | all files *.*");
}

// The table is read from the working folder on every run, not kept.
TEST_F(HapagTool, ReadsThePortTableAfreshEachRun) {
    const fs::path path = source(kHapag / "hapag_rates.xlsx", "hapag.xlsx");
    // One answer for each of the two runs, both naming the same sheet, so the port table is the
    // one thing that changes between them.
    ScriptedDialogs dialogs({path.string(), path.string()});
    portTable(kHapag / "port_codes.xlsx");
    EXPECT_EQ(Excel_HAPAG(dialogs).polMismatches, 5);
    portTable(test::kCarrierFixtures / "ports" /
              "port_codes_rules.xlsx");  // knows none of the names
    // The count rises from 5 to 13 because names the first table resolved are now unknown too; a
    // table kept from the first run would give 5 again. It also exceeds the 11 lines this sheet
    // converts to, so mismatches are not limited by the line count.
    EXPECT_EQ(Excel_HAPAG(dialogs).polMismatches, 13);
}

// A sheet with no rows below its heading is a success, not a failure: both files are still
// written, Filled with its one heading row and CubicValues with none. With nothing to report, the
// completion notice is the only box.
TEST_F(HapagTool, HeadingOnTheLastRowSavesHeadingsOnlyWithoutAWarning) {
    portTable(kHapag / "port_codes.xlsx");
    const fs::path path = source(kHapag / "hapag_heading_last_row.xlsx", "empty.xlsx");
    ScriptedDialogs dialogs({path.string()});
    const HapagResult result = Excel_HAPAG(dialogs);
    EXPECT_EQ(result.lineCount, 0);
    EXPECT_EQ(result.polMismatches, 0);
    EXPECT_EQ(dialogs.transcript(), (Lines{"owner centred", "ask Select HAPAG Excel Sheet",
                                           "box information Process Status: Process Completed"}));
    EXPECT_EQ(workbook::openWorkbook(rates_ / "empty_Filled.xls").sheet(0).rows(), 1u);
    EXPECT_EQ(workbook::openWorkbook(rates_ / "empty_CubicValues.xls").sheet(0).rows(), 0u);
}

// Combine pairs the one tool with each failure. A failure gives its test name, the sheet fixture,
// the state of the port table and a text the exception must contain. Several of those texts are
// cell positions, so the message has to say where the problem lies: a sheet that ends at column AB
// is expected to fail naming AI3, a cell beyond its last column. A null fixture stands for the
// plain text file that the shared test writes itself.
INSTANTIATE_TEST_SUITE_P(
    HAPAG, ConverterToolFailure,
    testing::Combine(testing::Values(test::hapagTool()),
                     testing::Values(ToolFailure{"Cancelled", "", PortTable::Fixture, ""},
                                     ToolFailure{"NotAWorkbook", nullptr, PortTable::Fixture,
                                                 "not a workbook"},
                                     ToolFailure{"PortTableMissing", "hapag_rates.xlsx",
                                                 PortTable::Missing, "port_codes.xlsx"},
                                     ToolFailure{"PortTableNumberInColumnE", "hapag_rates.xlsx",
                                                 PortTable::NumberInColumnE, "E2"},
                                     ToolFailure{"NoAreaFrom", "hapag_no_area_from.xlsx",
                                                 PortTable::Fixture, "\"Area From\""},
                                     ToolFailure{"SheetEndsAtColumnAB", "hapag_narrow_sheet.xlsx",
                                                 PortTable::Fixture, "AI3"},
                                     ToolFailure{"NumberForThePlaces", "hapag_number_location.xlsx",
                                                 PortTable::Fixture, "I3"})),
    test::failureName);

}  // namespace
}  // namespace ratedesk
