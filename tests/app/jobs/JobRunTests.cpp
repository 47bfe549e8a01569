// The job run with scripted dialogs over a journal-only job log.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "app/joblog/JobLog.h"
#include "app/joblog/Timestamp.h"
#include "app/jobs/JobRecords.h"
#include "app/jobs/JobRun.h"
#include "app/jobs/ToolTable.h"
#include "routines/HyundaiTool.h"
#include "tests/support/LocalTime.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

namespace ratedesk {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

using test::localTime;

// Runs jobs through runJob with a callable in the tool's place and compares the returned outcome,
// the newest journal entries and the boxes shown. The fixture's run builds a new environment for
// every job, but the journal, the dialogs, the clock readings and the read index last for the
// whole test. A test that runs several jobs therefore rewinds the index, and counts boxes against
// those already there. The helper here dereferences the entry's optional job, so it may be given
// only tools that have one.
const Job& jobOf(ToolId tool) { return *toolEntry(tool).job; }

class JobRunTest : public testing::Test {
  protected:
    void SetUp() override {
        // The null transport leaves the log nothing to send with, so a record ends in the journal
        // file; the success test expects its state to be Local.
        log = std::make_unique<JobLog>(JobLog::Options{dir / "journal.sqlite", "", ""}, nullptr);
    }
    void TearDown() override { log.reset(); }

    // One run of tool's job, work standing in for the tool.
    JobOutcome run(ToolId tool, const std::function<ToolResult()>& work) {
        // Start, end and failure times: one clock reading each.
        JobEnvironment env{*log, dialogs, [] { return std::string("0xabcd"); },
                           [this] { return times.at(reads++); }};
        return runJob(jobOf(tool), env, work);
    }

    test::TempFolder folder;
    // Must stay below folder, whose path() initialises it: members are initialised in the order of
    // their declaration.
    const std::filesystem::path& dir = folder.path();
    std::unique_ptr<JobLog> log;
    test::ScriptedDialogs dialogs;
    // The first reading carries 120 microseconds and is written 09:15:02.000120; the second has
    // none and is written 09:15:07, with no fraction at all.
    std::vector<std::chrono::system_clock::time_point> times{
        localTime(9, 15, 2) + 120us, localTime(9, 15, 7), localTime(9, 15, 8) + 5us};
    // Index of the next reading. times.at throws std::out_of_range once a job reads the clock more
    // often than the test has times for.
    std::size_t reads = 0;
};

TEST_F(JobRunTest, HyundaiSuccessPushesTheRecordUnderTheMachinePath) {
    // The record's key is the last part of the result's path: /data/in.v2/HMM gives HMM, and the
    // dot in the folder's name must not cut it short.
    const JobOutcome outcome = run(Carrier::Hyundai, [] {
        return ToolResult{HyundaiResult{1.23457, "/data/in.v2/HMM", 42}};
    });

    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.cause, "");
    EXPECT_EQ(outcome.path, "Job_Details/Excel_Automation/Hyundai/0xabcd/");
    // The blank at the end of "Execution Time " is part of the key; without it the comparison
    // fails.
    const json expected = json::parse(R"({"HMM": {
        "Status": "Success",
        "Process Started at": "2021-03-04 09:15:02.000120",
        "Process Ended at": "2021-03-04 09:15:07",
        "Execution Time ": 1.23457,
        "Number Of Lines": 42}})");
    EXPECT_EQ(outcome.record, expected);
    // nlohmann::json compares 42 and 42.0 as equal, so the number types need checks of their own.
    EXPECT_TRUE(outcome.record["HMM"]["Number Of Lines"].is_number_integer());
    EXPECT_TRUE(outcome.record["HMM"]["Execution Time "].is_number_float());
    EXPECT_TRUE(dialogs.boxes().empty());

    const auto journaled = log->latest(10, false);
    ASSERT_EQ(journaled.size(), 1u);
    EXPECT_EQ(journaled[0].path, outcome.path);
    EXPECT_EQ(journaled[0].record, expected);
    EXPECT_EQ(journaled[0].state, DeliveryState::Local);
    EXPECT_EQ(journaled[0].key.size(), 20u);
}

TEST_F(JobRunTest, FailingToolPushesTheFailureRecordThenShowsTheErrorBox) {
    struct Case {
        ToolId tool;
        const char* path;
        json record;
    };
    // The first three records differ in nothing but their path. RateFeeding's has no Error and
    // puts the time under End.
    const Case cases[] = {
        {Carrier::Hyundai,
         "Job_Details/Excel_Automation/Hyundai/0xabcd/",
         {{"Status", "Fail"},
          {"Process Ended at", "2021-03-04 09:15:02.000120"},
          {"Error", "Couldnt find the correct excel file "}}},
        {Carrier::HSUD,
         "Job_Details/Excel_Automation/HSUD/0xabcd/",
         {{"Status", "Fail"},
          {"Process Ended at", "2021-03-04 09:15:02.000120"},
          {"Error", "Couldnt find the correct excel file "}}},
        {ToolId::RateDifference,
         "Job_Details/Ratesheet_Updates/0xabcd/",
         {{"Status", "Fail"},
          {"Process Ended at", "2021-03-04 09:15:02.000120"},
          {"Error", "Couldnt find the correct excel file "}}},
        {ToolId::RateFeeding,
         "Job_Details/CargoWise_Automation/0xabcd/",
         {{"Status", "Fail"}, {"End", "2021-03-04 09:15:02.000120"}}},
    };
    for (const Case& c : cases) {
        // The first reading is the start, which a failure record does not show; the second is the
        // failure's time, 09:15:02.000120. Both must be set anew in every round.
        times = {localTime(9, 0, 0), localTime(9, 15, 2) + 120us};
        reads = 0;
        const std::size_t boxesBefore = dialogs.boxes().size();
        const JobOutcome outcome = run(c.tool, []() -> ToolResult {
            throw std::runtime_error("sheet 1, cell C5: expected a port code");
        });
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.path, c.path);
        EXPECT_EQ(outcome.record, c.record);
        // The cause keeps the tool's own message word for word, while the box below shows a fixed
        // text.
        EXPECT_EQ(outcome.cause, "sheet 1, cell C5: expected a port code");
        ASSERT_EQ(dialogs.boxes().size(), boxesBefore + 1);
        EXPECT_EQ(dialogs.boxes().back().kind, BoxKind::Error);
        EXPECT_EQ(dialogs.boxes().back().title, "Error");
        EXPECT_EQ(dialogs.boxes().back().text, "Invalid Excel File");
        EXPECT_FALSE(dialogs.boxes().back().fromOwnerWindow);
        // The journal still holds the earlier rounds' records, so just the newest is fetched.
        const auto last = log->latest(1, false);
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(last[0].path, c.path);
        EXPECT_EQ(last[0].record, c.record);
    }
}

// The real Excel_Hyunday runs here, so its own dialog calls enter the transcript too; that is why
// only the last line is compared.
TEST_F(JobRunTest, CancelledDialogOfTheRealToolIsAFailure) {
    dialogs.answerFile("");
    const JobOutcome outcome =
        run(Carrier::Hyundai, [this] { return ToolResult{Excel_Hyunday(dialogs)}; });
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.path, "Job_Details/Excel_Automation/Hyundai/0xabcd/");
    EXPECT_EQ(outcome.record["Status"], "Fail");
    EXPECT_EQ(outcome.record["Process Ended at"], "2021-03-04 09:15:07");
    EXPECT_FALSE(outcome.cause.empty());
    ASSERT_FALSE(dialogs.transcript().empty());
    EXPECT_EQ(dialogs.transcript().back(), "job box error Error: Invalid Excel File");
    EXPECT_EQ(log->latest(10, false).size(), 1u);
}

// ToolResult can hold the result of any tool, so the compiler lets a HyundaiResult through for
// OOCL. The job has to notice at run time and take the failure path.
TEST_F(JobRunTest, AResultOfAnotherToolIsAFailure) {
    const JobOutcome outcome = run(Carrier::OOCL, [] {
        return ToolResult{HyundaiResult{1, "x", 1}};
    });
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.path, "Job_Details/Excel_Automation/OOCL/0xabcd/");
    EXPECT_EQ(outcome.record["Status"], "Fail");
    EXPECT_EQ(dialogs.boxes().size(), 1u);
}

// Another hand drops the journal's table: every write now fails. The job's
// outcome is the tool's: work that is done stays done, with the record said
// to be missing; a failure still ends in the box.
TEST_F(JobRunTest, AJournalThatCannotBeWrittenDoesNotChangeTheJobsOutcome) {
    // A second connection to the file the log already has open. It is closed before the run, so
    // what the job meets is a missing table and not a lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "journal.sqlite").string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "DROP TABLE journal", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    JobOutcome done;
    EXPECT_NO_THROW(done = run(Carrier::Hyundai, [] {
                        return ToolResult{HyundaiResult{1, "HMM", 1}};
                    }));
    EXPECT_TRUE(done.succeeded) << done.cause;
    EXPECT_EQ(done.record["HMM"]["Status"], "Success");
    // No row was written, so there is no id to give and it stays 0.
    EXPECT_EQ(done.journalId, 0);
    EXPECT_NE(done.recordProblem.find("journal"), std::string::npos) << done.recordProblem;
    EXPECT_TRUE(dialogs.boxes().empty());

    // The first run has used up readings; without the rewind the second could run past the end of
    // times.
    reads = 0;
    JobOutcome failed;
    EXPECT_NO_THROW(failed = run(Carrier::Hyundai, []() -> ToolResult {
                        throw std::runtime_error("not a workbook");
                    }));
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.record["Status"], "Fail");
    // A failed job names the journal in its cause as well as in recordProblem; a successful one is
    // checked for it in recordProblem.
    EXPECT_NE(failed.cause.find("journal"), std::string::npos) << failed.cause;
    EXPECT_NE(failed.recordProblem.find("journal"), std::string::npos) << failed.recordProblem;
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes().back().text, "Invalid Excel File");
}

}  // namespace
}  // namespace ratedesk
