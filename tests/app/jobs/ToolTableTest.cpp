// The tool table and the three ways a tool runs from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "app/joblog/JobLog.h"
#include "app/jobs/ToolTable.h"
#include "tests/support/Processes.h"
#include "tests/support/ScriptedDialogs.h"

namespace ratedesk {
namespace {

// Checks the tool table's entries against one another and against its lookups, then drives runTool
// with entries made up in the tests. The kind of an entry decides what becomes of a failure: a
// JobRun writes a record and shows the error box, OwnFailures shows the box for an escaped
// exception but writes no record, and OwnWindow does neither. The fixture's record count and the
// dialog transcript tell these apart.
TEST(ToolTable, EveryRecordedJobHasExactlyOneToolAndOnlyRecordedToolsHaveOne) {
    std::set<std::string_view> jobs;
    std::set<std::string> buttons, commands;
    for (const ToolEntry& entry : toolTable()) {
        SCOPED_TRACE(std::string(entry.title));
        // Holds in both directions: a JobRun entry without a job fails here, and so does a job on
        // an entry of another kind.
        EXPECT_EQ(entry.job.has_value(), entry.run == ToolRunKind::JobRun);
        if (entry.job) {
            // insert gives false in second for a value already in the set, so two jobs sharing a
            // path prefix are caught.
            EXPECT_TRUE(jobs.insert(entry.job->pathPrefix).second);
        }
        EXPECT_TRUE(buttons.insert(std::string(entry.button)).second);
        if (!entry.command.empty()) {
            // The pair has to be unique, not the command alone: several entries share "convert"
            // and differ in their name.
            EXPECT_TRUE(
                commands.insert(std::string(entry.command) + " " + std::string(entry.commandName))
                    .second);
            // Compares addresses: the lookup must return the table's own element, not an equal
            // copy.
            EXPECT_EQ(commandEntry(entry.command, entry.commandName), &entry);
        }
        EXPECT_EQ(&toolEntry(entry.id), &entry);
    }
    EXPECT_EQ(jobs.size(), 6u);
    EXPECT_EQ(toolEntry(Carrier::MSC).run, ToolRunKind::OwnFailures);
    EXPECT_EQ(toolEntry(ToolId::CoordinateChecker).run, ToolRunKind::OwnWindow);
    EXPECT_EQ(commandEntry("convert", "maersk"), nullptr);
    EXPECT_EQ(convertNames(), "hyundai, oocl, hsud, hapag, msc");
}

class ToolRunTest : public testing::Test {
  protected:
    void SetUp() override {
        // The test's name and the process id keep test processes running at the same time out of
        // each other's folders.
        dir =
            std::filesystem::path(testing::TempDir()) /
            ("tools-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "-" + std::to_string(ratedesk::test::processId()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        log = std::make_unique<JobLog>(JobLog::Options{dir / "journal.sqlite", "", ""}, nullptr);
    }
    void TearDown() override {
        // The journal must be closed before its folder goes, as Windows does not normally delete a
        // file that is still open.
        log.reset();
        std::filesystem::remove_all(dir);
    }

    JobOutcome run(ToolRunKind kind, std::function<ToolResult(ToolServices&)> tool,
                   std::optional<Job> job = std::nullopt) {
        // The id is there to fill the field; what the tests vary is the kind, the job and the tool
        // itself.
        ToolEntry entry{.id = Carrier::MSC,
                        .title = "Test tool",
                        .button = "b",
                        .tooltip = "",
                        .job = job,
                        .run = kind,
                        .command = "",
                        .commandName = "",
                        .files = {},
                        .options = {},
                        .tool = std::move(tool)};
        JobEnvironment env{*log, dialogs, [] { return std::string("0x1"); },
                           [] { return std::chrono::system_clock::now(); }};
        // A tool that asks for the robot's input gets an exception instead of a device, which then
        // appears as the outcome's cause.
        RobotEnvironment robot(
            []() -> std::unique_ptr<SyntheticInput> {
                throw std::logic_error("a tool reached for the robot's input");
            },
            {});
        ToolServices services{.dialogs = dialogs, .robot = robot, .options = {}};
        return runTool(entry, env, services);
    }
    // Counts up to 100 records, far more than a test here writes.
    std::size_t records() const { return log->latest(100, false).size(); }

    std::filesystem::path dir;
    std::unique_ptr<JobLog> log;
    test::ScriptedDialogs dialogs;
};

// An empty std::function stands for the absent routine. Both kinds must give an information box,
// and even the JobRun, which has a job, must leave the journal empty.
TEST_F(ToolRunTest, AToolWithoutARoutineSaysSoAndRecordsNothing) {
    for (const ToolRunKind kind : {ToolRunKind::JobRun, ToolRunKind::OwnFailures}) {
        const JobOutcome outcome = run(
            kind, {}, kind == ToolRunKind::JobRun ? toolEntry(Carrier::OOCL).job : std::nullopt);
        EXPECT_FALSE(outcome.succeeded);
    }
    EXPECT_EQ(dialogs.transcript(),
              (std::vector<std::string>{"job box information Test tool: Not available yet",
                                        "job box information Test tool: Not available yet"}));
    EXPECT_EQ(records(), 0u);
}

TEST_F(ToolRunTest, AnUnrecordedToolThatReportedItsFailureGetsNoSecondBox) {
    const JobOutcome outcome = run(ToolRunKind::OwnFailures, [](ToolServices&) -> ToolResult {
        return HandledFailure{"sheet 4 is missing"};
    });
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.cause, "sheet 4 is missing");
    // Null, not an empty object: no record was made at all.
    EXPECT_TRUE(outcome.record.is_null());
    EXPECT_TRUE(dialogs.transcript().empty());
    EXPECT_EQ(records(), 0u);
}

TEST_F(ToolRunTest, AFailureEscapingAnUnrecordedToolShowsTheErrorBoxOnly) {
    const JobOutcome outcome = run(ToolRunKind::OwnFailures, [](ToolServices&) -> ToolResult {
        throw std::runtime_error("escaped");
    });
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.cause, "escaped");
    EXPECT_EQ(dialogs.transcript(),
              std::vector<std::string>{"job box error Error: Invalid Excel File"});
    EXPECT_EQ(records(), 0u);
}

// With no box and no record, the returned outcome is the one place where these checks find the
// failure.
TEST_F(ToolRunTest, AnOwnWindowToolsFailureShowsNoBoxAndEndsNothing) {
    const JobOutcome outcome = run(ToolRunKind::OwnWindow, [](ToolServices&) -> ToolResult {
        throw std::runtime_error("icon missing");
    });
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.cause, "icon missing");
    EXPECT_TRUE(dialogs.transcript().empty());
    EXPECT_EQ(records(), 0u);
}

// Unlike the unrecorded kinds, the mismatch leaves one failure record as well as the box.
TEST_F(ToolRunTest, ARecordedToolReturningAnotherJobsResultFailsAsAJob) {
    const JobOutcome outcome = run(
        ToolRunKind::JobRun, [](ToolServices&) -> ToolResult { return RateFeedingResult{3}; },
        toolEntry(Carrier::OOCL).job);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.record.at("Status"), "Fail");
    EXPECT_EQ(dialogs.transcript(),
              std::vector<std::string>{"job box error Error: Invalid Excel File"});
    EXPECT_EQ(records(), 1u);
}

}  // namespace
}  // namespace ratedesk
