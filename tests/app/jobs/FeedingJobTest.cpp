// The rate feeding robot from its entry in the tool table: in a job run, with
// its record and its boxes.

#include <gtest/gtest.h>

#include <filesystem>

#include "robot/input/RecordingInput.h"
#include "tests/app/jobs/FeedingJobRun.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Runs the rate feeding tool on small workbooks with an input that records actions in place of a
// real mouse and keyboard. The fixture's run method builds that input, scripts the file dialog and
// passes both to the shared job run. The tests then read the record, the boxes, the journal and
// the number of actions made. The last test runs nothing and looks only at table entries.
const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR) / "robot";

class FeedingJob : public testing::Test {
  protected:
    // An empty fixture name cancels the dialog. A cornerAfter of 40 moves the pointer to (1, 1)
    // once 40 actions are made; without it the pointer is not moved there.
    JobOutcome run(const std::string& fixture, std::optional<std::size_t> cornerAfter = {}) {
        RobotEnvironment robot{
            [&] {
                // The actions go into the fixture's own list, so they can still be counted after
                // the robot's input is gone.
                auto input = std::make_unique<RecordingInput>(ScreenSize{1366, 768}, actions);
                if (cornerAfter) input->movePointerAfter(*cornerAfter, {1, 1});
                return input;
            },
            {}};
        return job.run(robot, fixture.empty() ? "" : (kFixtures / fixture).string());
    }

    test::FeedingJobRun job;
    // Refers into job, which therefore has to be declared first.
    test::ScriptedDialogs& dialogs = job.dialogs;
    std::vector<RobotAction> actions;
};

TEST_F(FeedingJob, ASuccessRecordsTheLinesProcessedAsTheCountPlusThree) {
    const JobOutcome outcome = run("ten_rows.xlsx");
    ASSERT_TRUE(outcome.succeeded) << outcome.cause;
    EXPECT_EQ(outcome.path, "Job_Details/CargoWise_Automation/0x1/");
    EXPECT_EQ(outcome.record.at("Status"), "Successfull");
    EXPECT_EQ(outcome.record.at("Lines processed"), 10);
    EXPECT_EQ(job.log.latest(10, false).size(), 1u);
}

// Every way a run fails ends the same: the failure record and one error box.
TEST_F(FeedingJob, EveryFailureIsTheJobRunsFailureRecordAndErrorBox) {
    struct Case {
        const char* what;
        std::string fixture;
        std::optional<std::size_t> cornerAfter;
        std::size_t actionsMade;
    };
    // A cancelled dialog must leave the screen untouched, while the two-row workbook fails only
    // after 26 actions. In the corner case 40 actions are allowed and exactly 40 made: not one
    // follows the stop.
    const Case cases[] = {
        {"cancelled dialog", "", std::nullopt, 0},
        {"two rows", "two_rows.xlsx", std::nullopt, 26},
        {"pointer in the corner", "ten_rows.xlsx", 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so actions, boxes and journal entries pile up. The actions
        // are cleared, the boxes compared with their number before.
        actions.clear();
        const std::size_t boxesBefore = dialogs.boxes().size();
        const JobOutcome outcome = run(c.fixture, c.cornerAfter);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.path, "Job_Details/CargoWise_Automation/0x1/");
        EXPECT_EQ(outcome.record.size(), 2u);
        EXPECT_EQ(outcome.record.at("Status"), "Fail");
        EXPECT_TRUE(outcome.record.contains("End"));
        EXPECT_EQ(actions.size(), c.actionsMade);
        ASSERT_EQ(dialogs.boxes().size(), boxesBefore + 1);
        EXPECT_EQ(dialogs.transcript().back(), "job box error Error: Invalid Excel File");
    }
    // One entry for each of the three cases, the cancelled one included.
    EXPECT_EQ(job.log.latest(10, false).size(), 3u);
}

TEST(ToolTableEntries, TheRobotAndTheCheckerAreWired) {
    const ToolEntry& feed = toolEntry(ToolId::RateFeeding);
    EXPECT_TRUE(feed.tool);
    ASSERT_EQ(feed.options.size(), 2u);
    EXPECT_EQ(feed.options[0].name, "--dry-run");
    EXPECT_EQ(feed.options[1].name, "--screen");
    EXPECT_EQ(feed.options[1].valueName, "WxH");
    const ToolEntry& checker = toolEntry(ToolId::CoordinateChecker);
    // Its window needs Qt: only the desktop program's table has its routine.
    EXPECT_FALSE(checker.tool);
    EXPECT_TRUE(checker.command.empty());
}

}  // namespace
}  // namespace ratedesk
