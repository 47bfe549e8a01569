/*
 * Runs Excel_Hyunday on copies of fixture sheets, with scripted dialogs in place of a user, and
 * checks the returned result, the dialog transcript and the files left on disk. A test copies a
 * sheet into a temporary folder, queues its path as the dialog's answer, converts, and reads the
 * outputs back. The answer has to be queued before the conversion starts, since the tool learns
 * its input only from the dialog. Outputs land beside the source, so each test works in a folder
 * of its own. Failing inputs go through the suite shared with the other converters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "routines/HyundaiTool.h"
#include "tests/carriers/ConverterTools.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "workbook/Workbook.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using test::ConverterToolFailure;
using test::PortTable;
using test::ScriptedDialogs;
using test::TempFolder;
using test::ToolFailure;
using Lines = std::vector<std::string>;

const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR) / "hyundai";

// The copy's name is chosen apart from the fixture's, because the output names are derived from
// it. copy_file throws if the fixture is missing or the target exists, so a broken setup ends the
// test before the conversion.
fs::path copyFixture(const char* fixture, const fs::path& folder, const std::string& name) {
    const fs::path target = folder / name;
    fs::copy_file(kFixtures / fixture, target);
    return target;
}

// The conversion's two clock readings are 0.1234567 s apart.
TEST(HyundaiTool, ElapsedTimeIsRoundedToFivePlaces) {
    TempFolder folder;
    const fs::path source = copyFixture("hyundai_rates.xls", folder.path(), "HMM.xls");
    ScriptedDialogs dialogs;
    dialogs.answerFile(source.string());
    using namespace std::chrono;
    // The start is a fixed point and not the real time; only the distance between the readings
    // enters the result.
    const steady_clock::time_point start{seconds(1000)};
    int readings = 0;
    // The first call returns the start and each later one the end. The cast to whole nanoseconds
    // may drop a fraction of one, far too little to affect the fifth decimal place.
    const auto clock = [&] {
        return readings++ == 0 ? start
                               : start + duration_cast<nanoseconds>(duration<double>(0.1234567));
    };

    const HyundaiResult result = Excel_Hyunday(dialogs, clock);

    // A third reading would also return the end and leave the elapsed time unchanged, so the
    // number of calls is checked separately.
    EXPECT_EQ(readings, 2);
    // 0.1234567 is 0.12345 with 67 following, which rounds up to 0.12346. The comparison is exact,
    // so the rounded value must be the very double the literal gives.
    EXPECT_EQ(result.elapsedSeconds, 0.12346);
}

TEST(HyundaiTool, ConvertsTheChosenFileAndSavesBesideIt) {
    // The folder's name has a dot too. Cutting the whole path at its first dot would end inside
    // the folder name, so this shows that only the file name is cut: HMM.March.xls becomes HMM.
    TempFolder folder("rates.2021");
    const fs::path source = copyFixture("hyundai_rates.xls", folder.path(), "HMM.March.xls");
    ScriptedDialogs dialogs;
    dialogs.answerFile(source.string());
    Lines onDiskAtCompletion;
    dialogs.onBox([&](const test::RecordedBox&) { onDiskAtCompletion = folder.fileNames(); });

    const HyundaiResult result = Excel_Hyunday(dialogs);

    EXPECT_EQ(result.outputBase, (folder.path() / "HMM").string());
    EXPECT_EQ(result.lineCount, 21);

    const Lines expectedFiles{"HMM.March.xls", "HMM_CubicValues.xls", "HMM_Filled.xls"};
    EXPECT_EQ(folder.fileNames(), expectedFiles);
    EXPECT_EQ(onDiskAtCompletion, expectedFiles) << "the completion box came before the save";
    // The converter writes the port code "cnsha" as it stands in the sheet.
    EXPECT_EQ(dialogs.transcript(),
              (Lines{"owner centred", "ask Select Hyundai Excel Sheet",
                     "box information Process Status: Process Completed",
                     "box warning Import Check: 3 rows would be refused by the import"}));
    // This must stop the test when no dialog was asked, because the next line reads the first
    // request.
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(test::requestText(dialogs.requests()[0]), "/ | excel files *.xls | all files *.*");

    // Filled is read from its second row, below the headings, while CubicValues is read from its
    // very first row.
    const auto filled = workbook::openWorkbook(folder.path() / "HMM_Filled.xls");
    EXPECT_EQ(filled.sheet(0).cell(1, 0), workbook::CellValue(std::string("CNSGH")));
    const auto cubic = workbook::openWorkbook(folder.path() / "HMM_CubicValues.xls");
    EXPECT_EQ(cubic.sheet(0).cell(0, 1), workbook::CellValue(std::string("CNSHA")));
}

TEST(HyundaiTool, SourceNameWithoutDotIsUsedWhole) {
    // Here the dot is in the folder's name alone. A search for the last dot of the whole path
    // would cut the folder, but the base must be the complete source path. The copy has no
    // extension either, so the workbook is recognised without one.
    TempFolder folder("j.doe");
    const fs::path source = copyFixture("hyundai_rates.xlsx", folder.path(), "HMM");
    ScriptedDialogs dialogs({source.string()});
    EXPECT_EQ(Excel_Hyunday(dialogs).outputBase, source.string());
    EXPECT_EQ(folder.fileNames(), (Lines{"HMM", "HMM_CubicValues.xls", "HMM_Filled.xls"}));
}

TEST(HyundaiTool, RunningTwiceReplacesBothOutputs) {
    TempFolder folder;
    const fs::path source = copyFixture("hyundai_rates.xlsx", folder.path(), "HMM.xlsx");
    // Each run takes one answer from the queue, so the same path is queued twice.
    ScriptedDialogs dialogs({source.string(), source.string()});
    Excel_Hyunday(dialogs);
    // What the second run must replace, whatever the first left there.
    std::ofstream(folder.path() / "HMM_Filled.xls") << "stale";
    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the second run starts. It is no workbook, and a file left unreplaced could not be opened
    // below.
    std::ofstream(folder.path() / "HMM_CubicValues.xls") << "stale";
    Excel_Hyunday(dialogs);
    EXPECT_EQ(workbook::openWorkbook(folder.path() / "HMM_Filled.xls").sheet(0).rows(), 16u);
    EXPECT_EQ(workbook::openWorkbook(folder.path() / "HMM_CubicValues.xls").sheet(0).rows(), 15u);
}

// The tool reads no port table.
INSTANTIATE_TEST_SUITE_P(
    Hyundai, ConverterToolFailure,
    testing::Combine(testing::Values(test::hyundaiTool()),
                     testing::Values(ToolFailure{"NotAWorkbook", nullptr, PortTable::Missing,
                                                 "not a workbook"},
                                     ToolFailure{"Cancelled", "", PortTable::Missing, ""},
                                     ToolFailure{"BadRouting", "hyundai_bad_routing.xlsx",
                                                 PortTable::Missing, "K10"})),
    test::failureName);

}  // namespace
}  // namespace ratedesk
