// Excel_HSUD on real files, in a working directory that holds port_codes.xlsx.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "routines/HsudTool.h"
#include "template/PortCodes.h"
#include "tests/carriers/ConverterTools.h"
#include "tests/carriers/HsudExpected.h"
#include "tests/carriers/SavedCells.h"
#include "tests/carriers/ToolFolder.h"
#include "tests/support/LinuxTools.h"
#include "tests/support/ScriptedDialogs.h"
#include "workbook/Workbook.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using test::ConverterToolFailure;
using test::ExpectedSheet;
using test::MarkingToolRun;
using test::PortTable;
using test::ScriptedDialogs;
using test::ToolFailure;
using workbook::CellValue;

// The root for chosen sheets and for the default port table; tables shared between carriers come
// from the ports folder beside it.
const fs::path kFixtures = test::kCarrierFixtures / "hsud";

// Every cell our reader and openpyxl see in the saved workbook is expected,
// with its value and fill, and every expected cell is there.
void expectSaved(const fs::path& saved, const ExpectedSheet& expected) {
    // The trace names the workbook in every failure below, which is needed because the Realistic
    // run sends two files through this one function.
    SCOPED_TRACE(saved.filename().string());
    const workbook::Workbook book = workbook::openWorkbook(saved);
    const workbook::Sheet& sheet = book.sheet(0);
    // The loop runs only over the rows the sheet has, so a sheet that ends too early would pass it
    // unnoticed; this count catches the missing rows, and surplus ones too. It is not an ASSERT,
    // so the cells are still compared after a mismatch.
    EXPECT_EQ(sheet.rows(), test::lastRowOf(expected));
    for (std::size_t row = 0; row < sheet.rows(); ++row)
        for (std::size_t col = 0; col < sheet.cols(); ++col) {
            // Our reader counts rows and columns from 0, while the expected map is keyed from 1 as
            // a spreadsheet is: cell (0, 0) is looked up as {1, 1}. A position the map does not
            // hold must read as empty text, so a stray value fails here.
            const auto it = expected.find({row + 1, col + 1});
            EXPECT_EQ(sheet.cell(row, col),
                      it == expected.end() ? CellValue(std::string()) : it->second.value)
                << workbook::cellName(row, col);
        }

    // The checks above need nothing but our own reader and therefore come before the requirement
    // for the outside tools. The comparison below also takes in expected cells to the right of the
    // last column, which the loop does not visit.
    RATEDESK_NEEDS_LINUX_TOOLS();
    test::expectSameCells(test::openpyxlCells(saved), expected, saved.filename().string());
}

class HsudTool : public test::ToolFolder {
  protected:
    // With this folder given to the base, the tests name a chosen sheet by its bare file name,
    // while portTable is still handed a whole path.
    HsudTool() : ToolFolder(kFixtures) {}
};

// Each run is paired with the one tool description. In Realistic the source is saved as
// SUD.FEOC.xls and the outputs start with "SUD", so the name is cut at its first dot. The numbers
// 10, 3 and 2 are lines, POL mismatches and POD mismatches. The details agree with them: 2 + 1 + 1
// + 1 occurrences make the 5 mismatches, with the most frequent text first. The lone 2 after the
// transcript equals its number of box entries.
INSTANTIATE_TEST_SUITE_P(
    HSUD, MarkingToolRun,
    testing::Combine(
        testing::Values(test::hsudMarking()),
        testing::Values(
            test::MarkingRun{"Realistic",
                             "hsud_realistic.xls",
                             "SUD.FEOC.xls",
                             {"SUD", 10, 3, 2, test::realisticUnresolved()},
                             {"owner centred", "ask Select HSUD Excel Sheet",
                              "box warning Warning: 2 POD mismatches and 3 POL mismatches found",
                              "box information Process Status: Process Completed"},
                             2,
                             "Not found in port_codes.xlsx:\n"
                             "\"Hong Kong, Xiamen\" (2 times)\n"
                             "\"Adelaide, Fremantle (AU)\" (once)\n"
                             "\"Lianyungang\" (once)\n"
                             "\"Perth (AU)\" (once)\n",
                             {"SUD.FEOC.xls", "SUD_CubicValues.xls", "SUD_Filled.xls"},
                             [](const fs::path& rates) {
                                 // One list of pairs and the same two dates feed both
                                 // expectations, so Filled and CubicValues are held to the same
                                 // conversion and cannot drift apart unnoticed.
                                 const auto pairs = test::realisticPairs();
                                 expectSaved(rates / "SUD_Filled.xls",
                                             test::expectedFilled(pairs, test::kRealisticStart,
                                                                  test::kRealisticExpiry));
                                 expectSaved(rates / "SUD_CubicValues.xls",
                                             test::expectedCubicValues(pairs, test::kRealisticStart,
                                                                       test::kRealisticExpiry));
                             }},
            // The heading in the last row: both saved, no warning.
            test::MarkingRun{"HeadingInTheLastRow",
                             "hsud_heading_last.xlsx",
                             "empty.xlsx",
                             {"empty", 0, 0, 0, {}},
                             {"owner centred", "ask Select HSUD Excel Sheet",
                              "box information Process Status: Process Completed"},
                             1,
                             "",
                             {},
                             [](const fs::path& rates) {
                                 expectSaved(rates / "empty_Filled.xls",
                                             test::expectedFilled({}, test::T(""), test::T("")));
                                 // Opening the workbook shows that it is saved even when nothing
                                 // was converted, and the row count shows that it then has no
                                 // heading row either.
                                 const workbook::Workbook cubic =
                                     workbook::openWorkbook(rates / "empty_CubicValues.xls");
                                 EXPECT_EQ(cubic.sheet(0).rows(), 0u);
                             }})),
    test::runName);

// The table is read afresh by every run: a name added to it resolves next time.
TEST_F(HsudTool, EditedPortTableTakesEffectAtTheNextRun) {
    // The first run needs the untouched table, so it is put in place here and replaced only after
    // that run has been checked.
    portTable(kFixtures / "port_codes.xlsx");
    const fs::path sheet = source("hsud_realistic.xlsx", "SUD.xlsx");
    // One answer is queued per run, and both name the same sheet. The rates are therefore equal in
    // both runs, and a change in the mismatches can come only from the table.
    ScriptedDialogs dialogs({sheet.string(), sheet.string()});
    EXPECT_EQ(Excel_HSUD(dialogs).polMismatches, 3);

    // The edited table is built from the fixture, which stays as it is; only the copy in the
    // working folder is overwritten.
    const workbook::Workbook old = workbook::openWorkbook(kFixtures / "port_codes.xlsx");
    workbook::NewWorkbook edited;
    // Reading counts from 0 and writing from 1, so columns 0 and 4 land in 1 and 5, which are A
    // and E in both workbooks. Just the codes and the names are carried over, and the heading row
    // goes along so that the entries keep their rows.
    for (std::size_t row = 0; row < old.sheet(0).rows(); ++row) {
        edited.set(row + 1, 1, old.sheet(0).cell(row, 0));
        edited.set(row + 1, 5, old.sheet(0).cell(row, 4));
    }
    // With n rows copied, n + 1 is the first free row, so the new port replaces no existing entry.
    edited.setText(old.sheet(0).rows() + 1, 1, "CNXMN");
    edited.setText(old.sheet(0).rows() + 1, 5, "Xiamen, Fujian");
    // The save must come between the two runs and under the name the tool looks for. The table
    // lies in the working folder, whereas the converted workbooks are read from rates_.
    edited.save(folder_.path() / kPortCodesFile);

    // This takes the second queued answer. The outputs of the first run are still in the folder,
    // so this run also has to replace them.
    const HsudResult second = Excel_HSUD(dialogs);
    // The two misses of "Hong Kong, Xiamen" are gone, which takes the count from 3 to 1. The
    // number of lines stays at 10, because the new entry changes how an origin is written and not
    // how many lines come out.
    EXPECT_EQ(second.polMismatches, 1);  // Lianyungang only
    EXPECT_EQ(second.lineCount, 10);
    const workbook::Workbook filled = workbook::openWorkbook(rates_ / "SUD_Filled.xls");
    // Position (8, 0) is cell A9. Checking it shows that the new code reaches the saved workbook
    // and not just the counters.
    EXPECT_EQ(filled.sheet(0).cell(8, 0), CellValue(std::string("CNXMN")));
}

// A row gives the test's name, the chosen sheet, the state of the port table and a part of the
// expected cause. For the sheet, nullptr stands for a file that is no workbook and "" for a
// cancelled dialog. Causes name cells as the spreadsheet does, so a fixture and its row must be
// changed together: moving the bad cell changes the text to look for.
INSTANTIATE_TEST_SUITE_P(
    HSUD, ConverterToolFailure,
    testing::Combine(
        testing::Values(test::hsudTool()),
        testing::Values(
            ToolFailure{"NotAWorkbook", nullptr, PortTable::Fixture, "not a workbook"},
            ToolFailure{"PortTableMissing", "hsud_base.xlsx", PortTable::Missing,
                        "port_codes.xlsx"},
            // The dialog comes before the table is read.
            ToolFailure{"PortTableMissingAndCancelled", "", PortTable::Missing, ""},
            ToolFailure{"PortTableNotAWorkbook", "hsud_base.xlsx", PortTable::NotAWorkbook,
                        "port_codes.xlsx"},
            ToolFailure{"PortTableNumberInColumnE", "hsud_base.xlsx", PortTable::NumberInColumnE,
                        "cell E2: expected a port name, found the number 1234.0"},
            ToolFailure{"NoPol", "hsud_no_pol.xlsx", PortTable::Fixture, "no cell holds \"POL\""},
            ToolFailure{"NoAgreementDate", "hsud_no_agreement_date.xlsx", PortTable::Fixture,
                        "no cell holds \"Agr. Eff. Date\""},
            ToolFailure{"AgreementDateLastColumn", "hsud_agreement_date_last_column.xlsx",
                        PortTable::Fixture,
                        "cell AN1: \"Agr. Eff. Date\" stands in the sheet's last column"},
            ToolFailure{"AgreementDateLastRow", "hsud_agreement_date_last_row.xlsx",
                        PortTable::Fixture,
                        "cell C5: \"Agr. Eff. Date\" stands in the sheet's last row"},
            ToolFailure{"NumberInPol", "hsud_number_in_pol.xlsx", PortTable::Fixture, "cell H5"},
            ToolFailure{"NumberInPod", "hsud_number_in_pod.xlsx", PortTable::Fixture, "cell M5"},
            ToolFailure{"SizeNotWhole", "hsud_size_not_whole.xlsx", PortTable::Fixture,
                        "cell R4: expected the container size"},
            ToolFailure{"SizeEmpty", "hsud_size_empty.xlsx", PortTable::Fixture, "cell R4"},
            ToolFailure{"RateNumber", "hsud_rate_number.xlsx", PortTable::Fixture,
                        "cell AD4: expected the freight rate as text, found the number 1250.0"},
            ToolFailure{"NarrowSheet", "hsud_narrow_sheet.xlsx", PortTable::Fixture, "AL4"})),
    test::failureName);

// An empty table: every lookup misses, and the run still converts.
TEST_F(HsudTool, EmptyPortTableMarksEveryPort) {
    // This table is a readable workbook with an empty sheet, so reading it succeeds, unlike the
    // missing and unreadable tables among the failures above.
    portTable(test::kCarrierFixtures / "ports" / "port_codes_empty_sheet.xlsx");
    ScriptedDialogs dialogs({source("hsud_base.xlsx", "SUD.xlsx").string()});
    const HsudResult result = Excel_HSUD(dialogs);
    // The single line is still written although neither of its ports was found, and it counts once
    // on each side.
    EXPECT_EQ(result.lineCount, 1);
    EXPECT_EQ(result.polMismatches, 1);
    EXPECT_EQ(result.podMismatches, 1);
}

}  // namespace
}  // namespace ratedesk
