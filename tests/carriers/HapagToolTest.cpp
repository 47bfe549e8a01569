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

const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR);
const fs::path kHapag = kFixtures / "hapag";

class HapagTool : public test::ToolFolder {
  protected:
    HapagTool() : ToolFolder(kHapag) {}
};

TEST_F(HapagTool, ConvertsSavesWarnsOfUnresolvedPortsAndCompletes) {
    portTable(kHapag / "port_codes.xlsx");
    const fs::path path = source(kHapag / "hapag_rates.xlsx", "asia rates.old.xlsx");
    ScriptedDialogs dialogs({path.string()});
    Lines onDiskAtWarning;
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
    ASSERT_EQ(dialogs.boxes().size(), 3u);
    EXPECT_EQ(dialogs.boxes()[0].details, unresolvedDetails(unresolved));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const FileRequest& request = dialogs.requests()[0];
    EXPECT_EQ(request.startFolder, "/");
    ASSERT_EQ(request.filters.size(), 3u);
    EXPECT_EQ(request.filters[0].pattern, "*.xls");
    EXPECT_EQ(request.filters[1].pattern, "*.xlsx");
    EXPECT_EQ(request.filters[2].pattern, "*.*");
}

// The table is read from the working folder on every run, not kept.
TEST_F(HapagTool, ReadsThePortTableAfreshEachRun) {
    const fs::path path = source(kHapag / "hapag_rates.xlsx", "hapag.xlsx");
    ScriptedDialogs dialogs({path.string(), path.string()});
    portTable(kHapag / "port_codes.xlsx");
    EXPECT_EQ(Excel_HAPAG(dialogs).polMismatches, 5);
    portTable(kFixtures / "ports" / "port_codes_rules.xlsx");  // knows none of the names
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
    EXPECT_EQ(workbook::openWorkbook(rates_ / "empty_Filled.xls").sheet(0).rows(), 1u);
    EXPECT_EQ(workbook::openWorkbook(rates_ / "empty_CubicValues.xls").sheet(0).rows(), 0u);
}

struct FailureCase {
    const char* what;
    const char* fixture;    // copied in as rates.xlsx; "" cancels the dialog
    const char* portTable;  // below tests/fixtures; "" none
    const char* cause;      // part of what()
    bool iconMissing = false;
};

// Every failure leaves the tool for the job run, with no box and no output.
TEST_F(HapagTool, FailuresEscapeWithTheirCauseAndWriteNothing) {
    const FailureCase cases[] = {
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
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        fs::remove(folder_.path() / "port_codes.xlsx");
        if (*c.portTable) portTable(kFixtures / c.portTable);
        ScriptedDialogs dialogs;
        if (*c.fixture) {
            fs::copy_file(kFixtures / c.fixture, folder.path() / "rates.xlsx");
            dialogs.answerFile((folder.path() / "rates.xlsx").string());
        } else {
            dialogs.answerFile("");
        }
        dialogs.iconMissing(c.iconMissing);
        try {
            Excel_HAPAG(dialogs);
            ADD_FAILURE() << "no failure";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
        EXPECT_TRUE(dialogs.boxes().empty());
        EXPECT_EQ(folder.fileNames(), *c.fixture ? Lines{"rates.xlsx"} : Lines{});
        if (c.iconMissing) {
            EXPECT_TRUE(dialogs.requests().empty());
        }
    }
}

// A CubicValues name that cannot be replaced fails the save before the
// Filled workbook is put in place.
TEST_F(HapagTool, CubicValuesThatCannotBeSavedLeavesNoFilled) {
    portTable(kHapag / "port_codes.xlsx");
    const fs::path path = source(kHapag / "hapag_rates.xlsx", "hapag.xlsx");
    fs::create_directories(rates_ / "hapag_CubicValues.xls" / "occupied");
    ScriptedDialogs dialogs({path.string()});
    EXPECT_ANY_THROW(Excel_HAPAG(dialogs));
    // Checked before the first rename: no new Filled beside an old CubicValues.
    EXPECT_FALSE(fs::exists(rates_ / "hapag_Filled.xls"));
    for (const auto& entry : fs::directory_iterator(rates_))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".ratedesk-")) << entry.path();
    EXPECT_TRUE(dialogs.boxes().empty());
}

}  // namespace
}  // namespace ratedesk
