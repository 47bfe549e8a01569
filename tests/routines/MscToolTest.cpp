#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "routines/MscTool.h"
#include "template/PortCodes.h"
#include "tests/carriers/SavedCells.h"
#include "tests/carriers/ToolFolder.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "workbook/Workbook.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using test::ScriptedDialogs;
using test::TempFolder;
using Lines = std::vector<std::string>;

const fs::path kMsc = test::kCarrierFixtures / "msc";

// A run that must fail, its files below tests/fixtures.
struct FailingRun {
    const char* what;
    const char* fixture;    // the chosen sheet; "" cancels the dialog
    const char* portTable;  // "" none
    const char* cause;      // part of the failure's cause
    bool iconMissing = false;
};

class MscTool : public test::ToolFolder {
  protected:
    MscTool() : ToolFolder(kMsc) {}

    // The port table of run in the working folder, its sheet copied into
    // folder as name and answered, the icon missing if run says so.
    void prepare(const FailingRun& run, const fs::path& folder, const std::string& name,
                 ScriptedDialogs& dialogs) const {
        fs::remove(folder_.path() / kPortCodesFile);
        if (*run.portTable) portTable(test::kCarrierFixtures / run.portTable);
        if (*run.fixture) {
            fs::copy_file(test::kCarrierFixtures / run.fixture, folder / name);
            dialogs.answerFile((folder / name).string());
        } else {
            dialogs.answerFile("");
        }
        dialogs.iconMissing(run.iconMissing);
    }
};

TEST_F(MscTool, ConvertsSavesAndCompletesWithoutARecord) {
    portTable(kMsc / "port_codes.xlsx");
    const fs::path path = source(kMsc / "msc_rates.xlsx", "msc.xlsx");
    ScriptedDialogs dialogs({path.string()});
    Lines onDiskAtCompletion;
    dialogs.onBox([&](const test::RecordedBox&) { onDiskAtCompletion = rateFiles(); });

    const MscResult result = MSC(dialogs);

    EXPECT_TRUE(std::holds_alternative<UnrecordedConversion>(result));
    const Lines files{"msc.xlsx", "msc_Cubicval.xlsx", "msc_Filled.xlsx"};
    EXPECT_EQ(rateFiles(), files);
    EXPECT_EQ(onDiskAtCompletion, files) << "the completion box came before the save";
    // No mismatch warning names MSC's unresolved ports, so the check counts them.
    EXPECT_EQ(dialogs.transcript(),
              (Lines{"owner not centred", "ask Select MSC's Excel Sheet",
                     "box information Process Status: Process Completed",
                     "box warning Import Check: 6 rows would be refused by the import"}));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(test::requestText(dialogs.requests()[0]), "/ | excel files *.xls | all files *.*");
    EXPECT_EQ(workbook::openWorkbook(rates_ / "msc_Filled.xlsx").sheet(0).rows(), 18u);
}

// Five characters go, whatever they are: "s.xls" of msc.xls.
TEST_F(MscTool, LegacyFileLosesALetterOfItsNameToTheOutputs) {
    portTable(kMsc / "port_codes.xlsx");
    const fs::path path = source(kMsc / "msc_rates.xls", "msc.xls");
    ScriptedDialogs dialogs({path.string()});
    EXPECT_TRUE(std::holds_alternative<UnrecordedConversion>(MSC(dialogs)));
    EXPECT_EQ(rateFiles(), (Lines{"ms_Cubicval.xlsx", "ms_Filled.xlsx", "msc.xls"}));
}

// Every failure ends in the "Error File Type" box, escapes nowhere and
// leaves no output.
TEST_F(MscTool, EveryFailureEndsInItsOwnBox) {
    const FailingRun cases[] = {
        {"icon missing", "msc/msc_rates.xlsx", "msc/port_codes.xlsx", "Ondrel.ico", true},
        {"dialog cancelled", "", "msc/port_codes.xlsx", ""},
        {"not a workbook", "msc/make_fixtures.py", "msc/port_codes.xlsx", "not a workbook"},
        {"five sheets", "msc/msc_five_sheets.xlsx", "msc/port_codes.xlsx", "5 sheets"},
        {"no heading on the sixth sheet", "msc/msc_no_heading_on_sixth.xlsx", "msc/port_codes.xlsx",
         "\"Asia-Med\": no cell holds \"Port(s) of load\""},
        {"no \"Effective from:\"", "msc/msc_no_effective_from.xlsx", "msc/port_codes.xlsx",
         "\"Effective from:\""},
        {"label in the last two columns", "msc/msc_effective_from_in_last_columns.xlsx",
         "msc/port_codes.xlsx", "cell Y16"},
        {"label on the last row", "msc/msc_effective_from_on_last_row.xlsx", "msc/port_codes.xlsx",
         "cell B18"},
        {"block without an end", "msc/msc_block_without_end.xlsx", "msc/port_codes.xlsx",
         "column G has no empty cell"},
        {"no port table", "msc/msc_rates.xlsx", "", "port_codes.xlsx"},
        // The port table is read once the fourth sheet's block is found, before its dates.
        {"block without an end, no port table", "msc/msc_block_without_end.xlsx", "",
         "column G has no empty cell"},
        {"no \"Effective from:\", no port table", "msc/msc_no_effective_from.xlsx", "",
         "port_codes.xlsx"},
        {"number in the table's names", "msc/msc_rates.xlsx", "ports/port_codes_number_name.xlsx",
         "E2"},
        {"number as a port code", "msc/msc_rates.xlsx", "msc/port_codes_number_code.xlsx",
         "4711.0"},
        {"number in a ports cell", "msc/msc_number_in_ports.xlsx", "msc/port_codes.xlsx",
         "cell G4"},
        {"sheet ends before the dates", "msc/msc_sheet_ends_before_dates.xlsx",
         "msc/port_codes.xlsx", "Y4"},
    };
    for (const FailingRun& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        ScriptedDialogs dialogs;
        prepare(c, folder.path(), "msc.xlsx", dialogs);

        const MscResult result = MSC(dialogs);

        const auto* failure = std::get_if<HandledFailure>(&result);
        ASSERT_NE(failure, nullptr);
        EXPECT_NE(failure->cause.find(c.cause), std::string::npos) << failure->cause;
        ASSERT_FALSE(dialogs.transcript().empty());
        EXPECT_EQ(dialogs.transcript().back(), std::string(c.iconMissing ? "job box" : "box") +
                                                   " information Process Status: Error File Type");
        EXPECT_EQ(dialogs.boxes().size(), 1u);
        EXPECT_EQ(folder.fileNames(), *c.fixture ? Lines{"msc.xlsx"} : Lines{});
    }
}

// A Cubicval name that cannot be replaced fails the save before the Filled
// workbook is put in place.
TEST_F(MscTool, CubicvalThatCannotBeSavedLeavesNoFilledAndShowsTheBox) {
    portTable(kMsc / "port_codes.xlsx");
    const fs::path path = source(kMsc / "msc_rates.xlsx", "msc.xlsx");
    fs::create_directories(rates_ / "msc_Cubicval.xlsx" / "occupied");
    ScriptedDialogs dialogs({path.string()});
    EXPECT_TRUE(std::holds_alternative<HandledFailure>(MSC(dialogs)));
    // Checked before the first rename: no new Filled beside an old CubicValues.
    EXPECT_FALSE(fs::exists(rates_ / "msc_Filled.xlsx"));
    for (const auto& entry : fs::directory_iterator(rates_))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".ratedesk-")) << entry.path();
    EXPECT_EQ(dialogs.transcript().back(), "box information Process Status: Error File Type");
}

}  // namespace
}  // namespace ratedesk
