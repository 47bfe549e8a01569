#include "app/jobs/JobRun.h"

#include <exception>
#include <stdexcept>

#include "app/joblog/JobLog.h"
#include "app/joblog/Timestamp.h"
#include "app/jobs/JobRecords.h"
#include "app/system/MachineId.h"
#include "app/system/Settings.h"
#include "dialogs/Boxes.h"
#include "template/ConversionError.h"

namespace ratedesk {

std::string jobPathPrefix(const Job& job) { return std::string(job.pathPrefix); }

// The settings are copied into the lambda, but log and dialogs are held by reference and must
// outlive the environment.
JobEnvironment makeJobEnvironment(JobLog& log, Dialogs& dialogs, const Settings& settings) {
    return JobEnvironment{log, dialogs, [settings] { return machineId(settings); },
                          [] { return std::chrono::system_clock::now(); }};
}

nlohmann::json successRecord(const Job& job, std::string_view start, std::string_view end,
                             const ToolResult& result) {
    // A failure the tool reported itself ends the job as any failure does.
    if (const auto* failure = std::get_if<HandledFailure>(&result))
        throw std::runtime_error(failure->cause);
    // Names the job in a wrong-result error from recordOf. Exceptions of other kinds pass through
    // unchanged.
    try {
        return job.success(start, end, result);
    } catch (const std::logic_error& e) {
        throw std::logic_error(std::string(e.what()) + " for the job " + jobPathPrefix(job));
    }
}

nlohmann::json failureRecord(const Job& job, std::string_view end) { return job.failure(end); }

JobOutcome runJob(const Job& job, JobEnvironment& env, const std::function<ToolResult()>& tool,
                  const JobHistoryNote& history) {
    // The history is a convenience: it never costs the job its record.
    const auto note = [&](const JobOutcome& outcome) -> nlohmann::json {
        if (!history) return nullptr;
        try {
            return history(outcome);
        } catch (const std::exception&) {
            return nullptr;
        }
    };
    JobOutcome outcome;
    bool failed = false;
    try {
        outcome.path = recordPath(jobPathPrefix(job), env.machineId());
        const std::string start = timestampText(env.now());
        outcome.result = tool();
        const std::string end = timestampText(env.now());
        outcome.record = successRecord(job, start, end, *outcome.result);
    } catch (...) {
        outcome.cause = currentCause();
        failed = true;
    }
    if (!failed) {
        outcome.succeeded = true;
        try {
            // Undelivered is fine: the journal keeps the record queued.
            outcome.journalId = env.log.push(outcome.path, outcome.record, note(outcome)).id;
        } catch (...) {
            // The outputs are written; the record is all that is missing.
            outcome.recordProblem = currentCause();
        }
        return outcome;
    }
    try {
        outcome.record = failureRecord(job, timestampText(env.now()));
        if (outcome.path.empty()) outcome.path = recordPath(jobPathPrefix(job), env.machineId());
        outcome.journalId = env.log.push(outcome.path, outcome.record, note(outcome)).id;
    } catch (...) {
        // The box below is all the user can still be told.
        outcome.recordProblem = currentCause();
        outcome.cause += "; the failure record was not journaled: " + outcome.recordProblem;
    }
    try {
        env.dialogs.showDetailedBox(BoxKind::Error, kErrorBoxTitle, kErrorBoxText, outcome.cause);
    } catch (...) {
        outcome.cause += "; the error box could not be shown: " + currentCause();
    }
    return outcome;
}

JobOutcome runUnrecorded(JobEnvironment& env, const std::function<ToolResult()>& tool) {
    JobOutcome outcome;
    try {
        outcome.result = tool();
        // Returns without a box, unlike runJob, where successRecord throws the reported cause and
        // the box follows.
        if (const auto* failure = std::get_if<HandledFailure>(&*outcome.result)) {
            outcome.cause = failure->cause;
            return outcome;
        }
        outcome.succeeded = true;
        return outcome;
    } catch (...) {
        outcome.cause = currentCause();
    }
    try {
        env.dialogs.showDetailedBox(BoxKind::Error, kErrorBoxTitle, kErrorBoxText, outcome.cause);
    } catch (...) {
        outcome.cause += "; the error box could not be shown: " + currentCause();
    }
    return outcome;
}

}  // namespace ratedesk
