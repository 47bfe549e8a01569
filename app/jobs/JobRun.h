#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "template/Dialogs.h"
#include "tools/ToolResult.h"

namespace ratedesk {

class JobLog;

enum class Job { Hyundai, OOCL, HSUD, HAPAG, RateDifference, RateFeeding };

// "Job_Details/Excel_Automation/Hyundai/" and so on.
std::string jobPathPrefix(Job job);

struct JobEnvironment {
    JobLog& log;
    Dialogs& dialogs;
    std::function<std::string()> machineId;
    std::function<std::chrono::system_clock::time_point()> now;
};

struct JobOutcome {
    bool succeeded = false;
    std::string path;        // record path, prefix + machine id + "/"
    nlohmann::json record;   // the record pushed
    std::string cause;       // why the job failed; empty on success
};

// One job run: machine id and path, start time, the tool, end time, the
// success record pushed; on any failure the failure record pushed and the
// error box "Error" / "Invalid Excel File" shown.
JobOutcome runJob(Job job, JobEnvironment& env, const std::function<ToolResult()>& tool);

}  // namespace ratedesk
