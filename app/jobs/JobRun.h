#pragma once

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "dialogs/Dialogs.h"
#include "routines/ToolResult.h"

namespace ratedesk {

class JobLog;

// A recorded tool's job: where its records go and how they are made. Each
// recorded tool's entry in the tool table declares its own.
struct Job {
    std::string_view pathPrefix;  // "Job_Details/Excel_Automation/Hyundai/"
    // Throws for a result that is not the tool's own.
    std::function<nlohmann::json(std::string_view start, std::string_view end,
                                 const ToolResult& result)>
        success;
    std::function<nlohmann::json(std::string_view end)> failure;
};

// The builder of a success record from the tool's own Result.
template <typename Result, typename Build>
auto recordOf(Build build) {
    return [build](std::string_view start, std::string_view end, const ToolResult& result) {
        const auto* own = std::get_if<Result>(&result);
        if (own == nullptr) throw std::logic_error("the tool returned another tool's result");
        return build(start, end, *own);
    };
}

std::string jobPathPrefix(const Job& job);

struct Settings;

struct JobEnvironment {
    JobLog& log;
    Dialogs& dialogs;
    std::function<std::string()> machineId;
    std::function<std::chrono::system_clock::time_point()> now;
};

// The environment of the GUI and the command line: machineId(settings) and
// the system clock.
JobEnvironment makeJobEnvironment(JobLog& log, Dialogs& dialogs, const Settings& settings);

struct JobOutcome {
    bool succeeded = false;
    std::string path;                  // record path, prefix + machine id + "/"; empty: no record
    nlohmann::json record;             // the record pushed; null: none
    std::string cause;                 // why the job failed; empty on success
    std::optional<ToolResult> result;  // what the tool returned, when it returned
    std::int64_t journalId = 0;        // the journal entry of the record; 0: none
    std::string recordProblem;         // why the record could not be journaled; empty: it was
};

// The success record of a tool result; throws when the result is not the
// job's own.
nlohmann::json successRecord(const Job& job, std::string_view start, std::string_view end,
                             const ToolResult& result);
// The failure record of the job.
nlohmann::json failureRecord(const Job& job, std::string_view end);

// One job run: machine id and path, start time, the tool, end time, the
// success record pushed; on any failure the failure record pushed and the
// error box "Error" / "Invalid Excel File" shown, the cause as its details.
// A success record the database does not take stays queued, and one that
// cannot even be journaled is said in recordProblem: either way the job's
// work is done and it succeeds. Nothing escapes.
// history, when given, makes the job's own details for the local journal
// from the outcome as it stands when the record is pushed.
using JobHistoryNote = std::function<nlohmann::json(const JobOutcome&)>;
JobOutcome runJob(const Job& job, JobEnvironment& env, const std::function<ToolResult()>& tool,
                  const JobHistoryNote& history = {});

// The sibling for tools without a record (MSC): no time taken, nothing
// pushed; a failure that escapes the tool shows the error box. A tool that
// reported its own failure (HandledFailure) has shown its own box. Nothing
// escapes.
JobOutcome runUnrecorded(JobEnvironment& env, const std::function<ToolResult()>& tool);

}  // namespace ratedesk
