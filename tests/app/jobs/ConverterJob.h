#pragma once

// A converter's entry of the tool table run as a job in a folder of its own,
// which is the working directory, with a journal there and fixed clock
// readings: 2021-03-04 09:15:02.000120 before, 09:15:07 after.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/joblog/JobLog.h"
#include "app/jobs/ToolTable.h"
#include "tests/support/LocalTime.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingDirectory.h"

namespace ratedesk::test {

class ConverterJob : public testing::Test {
  protected:
    explicit ConverterJob(ToolId tool) : tool_(tool), cwd_(folder_.path()) {
        log_ = std::make_unique<JobLog>(JobLog::Options{folder_.path() / "journal.sqlite", "", ""},
                                        nullptr);
    }

    JobOutcome run() {
        using namespace std::chrono_literals;
        times_ = {localTime(9, 15, 2) + 120us, localTime(9, 15, 7)};
        reads_ = 0;
        JobEnvironment env{*log_, dialogs_, [] { return std::string("0xabcd"); },
                           [this] { return times_.at(reads_++); }};
        RobotEnvironment robot = RobotEnvironment::withoutInput();
        ToolServices services{.dialogs = dialogs_, .robot = robot, .options = {}};
        return runTool(toolEntry(tool_), env, services);
    }

    ToolId tool_;
    TempFolder folder_;
    WorkingDirectory cwd_;
    std::unique_ptr<JobLog> log_;
    ScriptedDialogs dialogs_;
    std::vector<std::chrono::system_clock::time_point> times_;
    std::size_t reads_ = 0;
};

}  // namespace ratedesk::test
