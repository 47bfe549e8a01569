#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/joblog/JobLog.h"
#include "app/jobs/ToolTable.h"
#include "robot/feeding/RobotEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

namespace ratedesk::test {

// The rate feeding robot from its entry in the tool table, in job runs on a
// journal of their own (no database), on machine 0x1.
class FeedingJobRun {
  public:
    // The file dialog answers with the workbook ("" cancels it).
    JobOutcome run(RobotEnvironment& robot, const std::string& workbook) {
        dialogs.answerFile(workbook);
        JobEnvironment env{log, dialogs, [] { return std::string("0x1"); },
                           [] { return std::chrono::system_clock::now(); }};
        ToolServices services{.dialogs = dialogs, .robot = robot, .options = {}};
        return runTool(toolEntry(ToolId::RateFeeding), env, services);
    }

    TempFolder folder;
    JobLog log{JobLog::Options{folder.path() / "journal.sqlite", "", ""}, nullptr};
    ScriptedDialogs dialogs;
};

// A run the pointer in the top-left corner ended: the job run's failure
// record and error box, with the corner as the cause.
inline void expectStoppedInTheCorner(const JobOutcome& outcome, const ScriptedDialogs& dialogs) {
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.cause.find("top-left corner"), std::string::npos) << outcome.cause;
    EXPECT_EQ(outcome.record.at("Status"), "Fail");
    EXPECT_EQ(dialogs.transcript().back(), "job box error Error: Invalid Excel File");
}

}  // namespace ratedesk::test
