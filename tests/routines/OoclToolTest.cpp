// Excel_OOCL on real files, in a working directory that holds port_codes.xlsx.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "routines/OoclTool.h"
#include "template/PortCodes.h"
#include "tests/carriers/ConverterTools.h"
#include "tests/carriers/OoclExpected.h"
#include "tests/carriers/SavedCells.h"
#include "tests/carriers/ToolFolder.h"
#include "tests/support/ScriptedDialogs.h"
#include "workbook/Workbook.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using test::ConverterToolFailure;
using test::MarkingToolRun;
using test::PortTable;
using test::ScriptedDialogs;
using test::ToolFailure;

const fs::path kFixtures = test::kCarrierFixtures / "oocl";

class OoclTool : public test::ToolFolder {
  protected:
    // Bare file names passed to source are looked up in this folder.
    OoclTool() : ToolFolder(kFixtures) {}
};

// In Realistic, OOCL.SB.2021.xlsx is cut at its first dot to "OOCL". The counts 9 and 3 are POL
// and POD mismatches and reappear in the details as 9 times "Xiamen" and 3 times "adl". The line
// count is three below the number of pairs, which is why NoPair expects -3. The 3 and the 1 after
// the transcripts equal the number of boxes in them.
INSTANTIATE_TEST_SUITE_P(
    OOCL, MarkingToolRun,
    testing::Combine(
        testing::Values(test::ooclMarking()),
        testing::Values(
            test::MarkingRun{
                "Realistic",
                "oocl_realistic.xlsx",
                "OOCL.SB.2021.xlsx",
                {"OOCL", 19, 9, 3, test::realisticOoclUnresolved()},
                {"owner centred", "ask Select OOCL excel file",
                 "box warning Warning: 3 POD mismatches and 9 POL mismatches found",
                 "box information Process Status: Process Completed",
                 // validity texts with four-digit years stay whole in Start Date; the
                 // rows of unresolved places count too, as `ratedesk check` counts
                 "box warning Import Check: 24 rows would be refused by the import"},
                3,
                "Origins not found in port_codes.xlsx and destinations not among the known "
                "labels:\n\"Xiamen\" (9 times)\n\"adl\" (3 times)\n",
                {"OOCL.SB.2021.xlsx", "OOCL_CubicValues.xls", "OOCL_Filled.xls"},
                [](const fs::path& rates) {
                    // Both workbooks are checked against the same pairs, so a pair that reaches
                    // only one of them is noticed.
                    const auto pairs = test::realisticOoclPairs();
                    test::expectReadBack({(rates / "OOCL_Filled.xls").string(),
                                          (rates / "OOCL_CubicValues.xls").string()},
                                         test::expectedOoclFilled(pairs),
                                         test::expectedOoclCubicValues(pairs));
                    // The outputs are named .xls but hold the OOXML format. Code that reads them
                    // has to go by the content and not by the extension.
                    EXPECT_EQ(workbook::openWorkbook(rates / "OOCL_Filled.xls").format(),
                              workbook::WorkbookFormat::Xlsx);
                }},
            // No pair: the headings only, no warning.
            test::MarkingRun{
                "NoPair",
                "oocl_no_pairs.xlsx",
                "none.xlsx",
                {"none", -3, 0, 0, {}},
                {"owner centred", "ask Select OOCL excel file",
                 "box information Process Status: Process Completed"},
                1,
                "",
                {},
                [](const fs::path& rates) {
                    // The headings are compared through openpyxl, so this run needs the outside
                    // tools as well.
                    RATEDESK_NEEDS_LINUX_TOOLS();
                    test::expectSameCells(test::openpyxlCells(rates / "none_Filled.xls"),
                                          test::expectedOoclFilled({}), "Filled");
                    // CubicValues has no headings, so without pairs it is a saved workbook with no
                    // rows, whereas Filled still has its heading row.
                    EXPECT_EQ(
                        workbook::openWorkbook(rates / "none_CubicValues.xls").sheet(0).rows(), 0u);
                }})),
    test::runName);

// The whole-text form takes a number in column E; that row just never
// matches. Only SHANGHAI is known here, so every origin stays raw: one pair
// per destination of each line, 18 in all.
TEST_F(OoclTool, NumberInColumnEOfThePortTableIsAccepted) {
    // The same table makes the MSC conversion fail at cell E2, because there a number among the
    // names is an error. Here the name must equal the whole origin text, and a number simply
    // equals none.
    portTable(test::kCarrierFixtures / "ports" / "port_codes_number_name.xlsx");
    ScriptedDialogs dialogs({source("oocl_realistic.xlsx", "OOCL.xlsx").string()});
    const OoclResult result = Excel_OOCL(dialogs);
    // 18 pairs less three give 15, by the same rule that gives -3 for no pairs.
    EXPECT_EQ(result.lineCount, 15);
    // Each of the 18 pairs counts its origin three times, and 18 * 3 is 54.
    EXPECT_EQ(result.polMismatches, 54);
    // Destinations are compared with known labels and not with the port table, so this count is
    // the same 3 as in the Realistic run.
    EXPECT_EQ(result.podMismatches, 3);
    // "Shanghai/Ningbo" is not found although SHANGHAI is in the table, since only a whole text
    // matches. Its 12 occurrences come from 4 pairs, counted three times each.
    EXPECT_EQ(result.unresolved.front(), (UnresolvedText{"Shanghai/Ningbo", 12}));
}

// Rows with two faults pin the order of the steps, because the cause must name the one met first.
// A missing table is reported even when the dialog is cancelled or the chosen file is no workbook,
// so the table comes first here, while the HSUD tool asks for the sheet first. LegacyXls shows
// another difference: this converter refuses the old binary format, which the HSUD and Hyundai
// tools accept.
INSTANTIATE_TEST_SUITE_P(
    OOCL, ConverterToolFailure,
    testing::Combine(
        testing::Values(test::ooclTool()),
        testing::Values(
            ToolFailure{"NotAWorkbook", nullptr, PortTable::Fixture, "not a workbook"},
            ToolFailure{"Cancelled", "", PortTable::Fixture, ""},
            ToolFailure{"PortTableMissing", "oocl_realistic.xlsx", PortTable::Missing,
                        "port_codes.xlsx"},
            ToolFailure{"PortTableNotAWorkbook", "oocl_realistic.xlsx", PortTable::NotAWorkbook,
                        "port_codes.xlsx"},
            // The table is read before the chosen file is opened.
            ToolFailure{"PortTableMissingAndNotAWorkbook", nullptr, PortTable::Missing,
                        "port_codes.xlsx"},
            ToolFailure{"PortTableMissingAndCancelled", "", PortTable::Missing, "port_codes.xlsx"},
            ToolFailure{"LegacyXls", "oocl_realistic.xls", PortTable::Fixture,
                        "expected an OOXML workbook (.xlsx)"},
            ToolFailure{"NoOrigin", "oocl_no_origin.xlsx", PortTable::Fixture,
                        "no cell holds \"Origin\""},
            ToolFailure{"NoEndRow", "oocl_no_end_row.xlsx", PortTable::Fixture, "no end row"},
            ToolFailure{"NoSbRates", "oocl_no_sb_rates.xlsx", PortTable::Fixture,
                        "expected a sheet named \"SB Rates\""},
            ToolFailure{"WideMergedRange", "oocl_wide_merged_range.xlsx", PortTable::Fixture,
                        "found \"AA5\""},
            ToolFailure{"OriginSearchPastEnd", "oocl_origin_search_past_end.xlsx",
                        PortTable::Fixture, "reaches below the sheet's last row"},
            ToolFailure{"RangeWithoutOrigin", "oocl_range_without_origin.xlsx", PortTable::Fixture,
                        "cell B11: expected an origin"},
            ToolFailure{"NarrowSheet", "oocl_narrow_sheet.xlsx", PortTable::Fixture,
                        "cell I5: expected the validity in column I"})),
    test::failureName);

}  // namespace
}  // namespace ratedesk
