#pragma once

// What a main window under test stands on: a working folder holding the real
// forms, a job log there that only journals, scripted dialogs, machine id
// 0x1 and the system clock.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/joblog/JobLog.h"
#include "app/jobs/JobRun.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace ratedesk::test {

class WindowTest : public testing::Test {
  protected:
    // The environment of a window whose jobs are recorded in jobLog.
    JobEnvironment environmentFor(JobLog& jobLog) {
        return JobEnvironment{.log = jobLog,
                              .dialogs = dialogs,
                              .machineId = [] { return std::string("0x1"); },
                              .now = [] { return std::chrono::system_clock::now(); }};
    }

    WorkingFolder folder;
    std::unique_ptr<JobLog> log = folder.journalOnlyLog();
    ScriptedDialogs dialogs;
    JobEnvironment env = environmentFor(*log);
};

}  // namespace ratedesk::test
