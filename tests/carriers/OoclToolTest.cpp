// Excel_OOCL on real files, in a working directory that holds port_codes.xlsx.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "carriers/OoclConverter.h"
#include "template/Boxes.h"
#include "template/PortCodes.h"
#include "tests/carriers/OoclExpected.h"
#include "tests/carriers/SavedCells.h"
#include "tests/carriers/ToolFolder.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingDirectory.h"
#include "tools/OoclTool.h"
#include "workbook/Workbook.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using test::ScriptedDialogs;
using test::TempFolder;
using test::WorkingDirectory;
using Lines = std::vector<std::string>;

const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR) / "oocl";

// The base class supplies folder_, rates_, portTable(), source() and rateFiles(). It is handed the
// oocl fixture folder, so tests give source() a bare fixture name, while portTable() takes a full
// path.
class OoclTool : public test::ToolFolder {
  protected:
    OoclTool() : ToolFolder(kFixtures) {}
};

TEST_F(OoclTool, ConvertsSavesWarnsAndReturnsTheResult) {
    portTable(kFixtures / "port_codes.xlsx");
    // The two extra dots in the name are deliberate: the result and both outputs carry only
    // "OOCL", the part before the first dot.
    const fs::path sheet = source("oocl_realistic.xlsx", "OOCL.SB.2021.xlsx");
    ScriptedDialogs dialogs({sheet.string()});
    Lines onDiskAtWarning;
    // Runs for each box while the conversion is still under way, so it can list the folder at that
    // very moment. The title is compared because the Import Check box is a warning too, and a
    // match on it would overwrite the list with a later one.
    dialogs.onBox([&](const test::RecordedBox& box) {
        if (box.title == "Warning") onDiskAtWarning = rateFiles();
    });

    const OoclResult result = Excel_OOCL(dialogs);

    EXPECT_EQ(result.fileName, "OOCL");
    EXPECT_EQ(result.lineCount, 19);
    // These tie in with the details text below: "Xiamen" 9 times for the origins, "adl" 3 times
    // for the destinations.
    EXPECT_EQ(result.polMismatches, 9);
    EXPECT_EQ(result.podMismatches, 3);
    EXPECT_EQ(result.unresolved, test::realisticOoclUnresolved());

    // Compares the whole conversation at once, so an extra box, a lost one or a changed order
    // fails here.
    EXPECT_EQ(dialogs.transcript(),
              (Lines{"owner centred", "ask Select OOCL excel file",
                     "box warning Warning: 3 POD mismatches and 9 POL mismatches found",
                     "box information Process Status: Process Completed",
                     // validity texts with four-digit years stay whole in Start Date
                     "box warning Import Check: 15 rows would be refused by the import"}));
    // ASSERT rather than EXPECT, since boxes()[0] below would be out of range if nothing was
    // recorded.
    ASSERT_EQ(dialogs.boxes().size(), 3u);
    EXPECT_EQ(dialogs.boxes()[0].details,
              "Origins not found in port_codes.xlsx and destinations not among the known "
              "labels:\n\"Xiamen\" (9 times)\n\"adl\" (3 times)\n");
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const FileRequest& request = dialogs.requests()[0];
    EXPECT_EQ(request.startFolder, "/");
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].label, "excel files");
    EXPECT_EQ(request.filters[0].pattern, "*.xls");
    EXPECT_EQ(request.filters[1].label, "all files");
    EXPECT_EQ(request.filters[1].pattern, "*.*");

    // The chosen sheet is in the list as well, because the outputs are saved in the folder it came
    // from.
    EXPECT_EQ(onDiskAtWarning,
              (Lines{"OOCL.SB.2021.xlsx", "OOCL_CubicValues.xls", "OOCL_Filled.xls"}))
        << "the warning comes after both saves";
    const auto pairs = test::realisticOoclPairs();
    // Stands after the checks that need no outside reader, so those have run whatever this macro
    // decides.
    RATEDESK_NEEDS_LINUX_TOOLS();
    test::expectSameCells(test::openpyxlCells(rates_ / "OOCL_Filled.xls"),
                          test::expectedOoclFilled(pairs), "Filled");
    test::expectSameCells(test::openpyxlCells(rates_ / "OOCL_CubicValues.xls"),
                          test::expectedOoclCubicValues(pairs), "CubicValues");
    // The outputs are named .xls but hold OOXML content, so the format has to be read from the
    // file and not from its extension.
    EXPECT_EQ(workbook::openWorkbook(rates_ / "OOCL_Filled.xls").format(),
              workbook::WorkbookFormat::Xlsx);
}

TEST_F(OoclTool, NoPairSavesHeadingsOnlyWithoutWarning) {
    portTable(kFixtures / "port_codes.xlsx");
    ScriptedDialogs dialogs({source("oocl_no_pairs.xlsx", "none.xlsx").string()});
    const OoclResult result = Excel_OOCL(dialogs);
    EXPECT_EQ(result.fileName, "none");
    // The line count is the number of pairs less three, so no pairs gives -3 and the 18 pairs of
    // the next test give 15. It is not clamped at zero.
    EXPECT_EQ(result.lineCount, -3);
    EXPECT_EQ(result.polMismatches + result.podMismatches, 0);
    EXPECT_EQ(dialogs.transcript(), (Lines{"owner centred", "ask Select OOCL excel file",
                                           "box information Process Status: Process Completed"}));
    RATEDESK_NEEDS_LINUX_TOOLS();
    test::expectSameCells(test::openpyxlCells(rates_ / "none_Filled.xls"),
                          test::expectedOoclFilled({}), "Filled");
    // Unlike Filled, the CubicValues sheet gets no heading row, so it has no rows at all.
    EXPECT_EQ(workbook::openWorkbook(rates_ / "none_CubicValues.xls").sheet(0).rows(), 0u);
}

// The whole-text form takes a number in column E; that row just never
// matches. Only SHANGHAI is known here, so every origin stays raw: one pair
// per destination of each line, 18 in all.
TEST_F(OoclTool, NumberInColumnEOfThePortTableIsAccepted) {
    portTable(kFixtures / ".." / "ports" / "port_codes_number_name.xlsx");
    ScriptedDialogs dialogs({source("oocl_realistic.xlsx", "OOCL.xlsx").string()});
    const OoclResult result = Excel_OOCL(dialogs);
    EXPECT_EQ(result.lineCount, 15);
    EXPECT_EQ(result.polMismatches, 54);
    EXPECT_EQ(result.podMismatches, 3);
    // A miss is counted under the whole cell text. Shanghai alone is known here, but the missing
    // Ningbo makes the combined text fail, so "Shanghai/Ningbo" is listed and not "Ningbo".
    EXPECT_EQ(result.unresolved.front(), (UnresolvedText{"Shanghai/Ningbo", 12}));
}

// State of the port table in the working directory: the good fixture, no file at all, or plain
// text under the expected file name.
enum class Table { Fixture, Missing, NotAWorkbook };

// One way for the conversion to fail. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct FailureCase {
    const char* name;
    const char* fixture;  // nullptr: a text file that is no workbook; "": the dialog is cancelled
    Table table;
    const char* cause;  // part of what()
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase. Without it a parameter would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class OoclToolFailure : public OoclTool, public testing::WithParamInterface<FailureCase> {};

// Sets up the port table and the chosen file, runs the tool, then checks the message, the folder
// and the dialogs.
TEST_P(OoclToolFailure, FailsBeforeWritingAnything) {
    const FailureCase& c = GetParam();
    switch (c.table) {
        case Table::Fixture:
            portTable(kFixtures / "port_codes.xlsx");
            break;
        case Table::Missing:
            break;
        case Table::NotAWorkbook:
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before the tool runs.
            std::ofstream(folder_.path() / kPortCodesFile) << "Code,Name\nCNSHA,SHANGHAI\n";
            break;
    }
    // An ofstream does not create missing folders, and the text file below is written straight
    // into this one. An existing folder is no error.
    fs::create_directories(rates_);
    std::string answer;
    // The null test must come first, as the next branch dereferences the pointer. A cancelled case
    // takes neither branch and leaves the answer empty.
    if (c.fixture == nullptr) {
        answer = (rates_ / "OOCL.xlsx").string();
        std::ofstream(answer) << "not a workbook";
    } else if (*c.fixture != '\0') {
        // The fixture's extension is kept, so the legacy case is offered as "OOCL.xls" and the
        // others as "OOCL.xlsx".
        answer = source(c.fixture, std::string("OOCL") + fs::path(c.fixture).extension().string())
                     .string();
    }
    // Taken after the input is in place, so the comparison below shows only what the tool itself
    // added or removed.
    const Lines before = rateFiles();
    ScriptedDialogs dialogs({answer});
    try {
        Excel_OOCL(dialogs);
        // FAIL records the failure and returns from the test; by default it does not throw, so the
        // handler below does not mistake it for the expected exception.
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
    }
    EXPECT_EQ(rateFiles(), before);
    // The question is asked even when the port table is missing, so the order is dialog, port
    // table, chosen file. No box follows: the failure reaches the caller only as an exception.
    EXPECT_EQ(dialogs.transcript(), (Lines{"owner centred", "ask Select OOCL excel file"}));
}

// The lambda turns each case's name into the test suffix, as in
// Cases/OoclToolFailure.FailsBeforeWritingAnything/NarrowSheet.
INSTANTIATE_TEST_SUITE_P(
    Cases, OoclToolFailure,
    testing::Values(
        FailureCase{"NotAWorkbook", nullptr, Table::Fixture, "not a workbook"},
        FailureCase{"Cancelled", "", Table::Fixture, ""},
        FailureCase{"PortTableMissing", "oocl_realistic.xlsx", Table::Missing, "port_codes.xlsx"},
        FailureCase{"PortTableNotAWorkbook", "oocl_realistic.xlsx", Table::NotAWorkbook,
                    "port_codes.xlsx"},
        // The table is read before the chosen file is opened.
        FailureCase{"PortTableMissingAndNotAWorkbook", nullptr, Table::Missing, "port_codes.xlsx"},
        FailureCase{"PortTableMissingAndCancelled", "", Table::Missing, "port_codes.xlsx"},
        FailureCase{"LegacyXls", "oocl_realistic.xls", Table::Fixture,
                    "expected an OOXML workbook (.xlsx)"},
        FailureCase{"NoOrigin", "oocl_no_origin.xlsx", Table::Fixture, "no cell holds \"Origin\""},
        FailureCase{"NoEndRow", "oocl_no_end_row.xlsx", Table::Fixture, "no end row"},
        FailureCase{"NoSbRates", "oocl_no_sb_rates.xlsx", Table::Fixture,
                    "expected a sheet named \"SB Rates\""},
        FailureCase{"WideMergedRange", "oocl_wide_merged_range.xlsx", Table::Fixture,
                    "found \"AA5\""},
        FailureCase{"OriginSearchPastEnd", "oocl_origin_search_past_end.xlsx", Table::Fixture,
                    "reaches below the sheet's last row"},
        FailureCase{"RangeWithoutOrigin", "oocl_range_without_origin.xlsx", Table::Fixture,
                    "cell B11: expected an origin"},
        FailureCase{"NarrowSheet", "oocl_narrow_sheet.xlsx", Table::Fixture,
                    "cell I5: expected the validity in column I"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OoclTool, MissingIconFailsBeforeTheDialog) {
    ScriptedDialogs dialogs({"/nowhere/OOCL.xlsx"});
    dialogs.iconMissing();
    EXPECT_ANY_THROW(Excel_OOCL(dialogs));
    // The throw alone would prove little, since this test sets up no port table and names a file
    // that does not exist. The empty request list shows that the failure came before the question.
    EXPECT_TRUE(dialogs.requests().empty());
}

// A CubicValues name that cannot be replaced fails the save before the
// Filled workbook is put in place.
TEST_F(OoclTool, CubicValuesThatCannotBeSavedLeavesNoFilled) {
    portTable(kFixtures / "port_codes.xlsx");
    const fs::path sheet = source("oocl_realistic.xlsx", "OOCL.xlsx");
    // Puts a folder with something in it where the second output belongs. A file cannot be renamed
    // over it, and a plain remove does not clear it either.
    fs::create_directories(rates_ / "OOCL_CubicValues.xls" / "occupied");
    ScriptedDialogs dialogs({sheet.string()});
    EXPECT_ANY_THROW(Excel_OOCL(dialogs));
    // Checked before the first rename: no new Filled beside an old CubicValues.
    EXPECT_FALSE(fs::exists(rates_ / "OOCL_Filled.xls"));
    // Temporary files carry this prefix while a save is under way, and a failed save must not
    // leave them behind.
    for (const auto& entry : fs::directory_iterator(rates_))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".ratedesk-")) << entry.path();
    // Neither the mismatch warning nor the completion message may appear when the saves did not go
    // through.
    EXPECT_TRUE(dialogs.boxes().empty());
}

}  // namespace
}  // namespace ratedesk
