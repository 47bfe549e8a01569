#include "app/jobs/JobRun.h"

#include <exception>
#include <stdexcept>

#include "app/jobs/JobLog.h"
#include "app/jobs/JobRecords.h"
#include "app/jobs/MachineId.h"
#include "app/jobs/Settings.h"
#include "app/jobs/Timestamp.h"
#include "template/Boxes.h"
#include "template/ConversionError.h"

namespace ratedesk {

std::string jobPathPrefix(Job job) {
    switch (job) {
        case Job::Hyundai:
            return "Job_Details/Excel_Automation/Hyundai/";
        case Job::OOCL:
            return "Job_Details/Excel_Automation/OOCL/";
        case Job::HSUD:
            return "Job_Details/Excel_Automation/HSUD/";
        case Job::HAPAG:
            return "Job_Details/Excel_Automation/HAPAG/";
        case Job::RateDifference:
            return "Job_Details/Ratesheet_Updates/";
        case Job::RateFeeding:
            return "Job_Details/CargoWise_Automation/";
    }
    throw std::logic_error("unknown job");
}

JobEnvironment makeJobEnvironment(JobLog& log, Dialogs& dialogs, const Settings& settings) {
    return JobEnvironment{log, dialogs, [settings] { return machineId(settings); },
                          [] { return std::chrono::system_clock::now(); }};
}

namespace {

struct SuccessRecordBuilder {
    Job job;
    std::string_view start;
    std::string_view end;

    nlohmann::json operator()(const HyundaiResult& result) const {
        expect(Job::Hyundai, "Hyundai");
        return hyundaiSuccessRecord(start, end, result.elapsedSeconds, result.outputBase,
                                    result.lineCount);
    }
    nlohmann::json operator()(const OoclResult& result) const {
        expect(Job::OOCL, "OOCL");
        return mismatchSuccessRecord(start, end, result.fileName, result.lineCount,
                                     result.polMismatches, result.podMismatches);
    }
    nlohmann::json operator()(const HsudResult& result) const {
        expect(Job::HSUD, "HSUD");
        return mismatchSuccessRecord(start, end, result.fileName, result.lineCount,
                                     result.polMismatches, result.podMismatches);
    }
    nlohmann::json operator()(const HapagResult& result) const {
        expect(Job::HAPAG, "HAPAG");
        return hapagSuccessRecord(start, end, result.fileName, result.lineCount);
    }
    nlohmann::json operator()(const RateDifferenceResult& result) const {
        expect(Job::RateDifference, "rate difference");
        return rateDifferenceSuccessRecord(start, end, result.oldFileName, result.differences);
    }
    nlohmann::json operator()(const RateFeedingResult& result) const {
        expect(Job::RateFeeding, "rate feeding");
        return rateFeedingSuccessRecord(start, end, result.typedCount);
    }
    nlohmann::json operator()(const UnrecordedConversion&) const {
        throw std::logic_error("a tool without a record ran as the job " + jobPathPrefix(job));
    }
    nlohmann::json operator()(const NoRecord&) const {
        throw std::logic_error("a tool without a record ran as the job " + jobPathPrefix(job));
    }
    nlohmann::json operator()(const HandledFailure& failure) const {
        throw std::runtime_error(failure.cause);
    }

    void expect(Job own, const char* name) const {
        if (job != own)
            throw std::logic_error(std::string("the tool returned a ") + name +
                                   " result for the job " + jobPathPrefix(job));
    }
};

}  // namespace

nlohmann::json successRecord(Job job, std::string_view start, std::string_view end,
                             const ToolResult& result) {
    return std::visit(SuccessRecordBuilder{job, start, end}, result);
}

nlohmann::json failureRecord(Job job, std::string_view end) {
    return job == Job::RateFeeding ? rateFeedingFailureRecord(end) : converterFailureRecord(end);
}

JobOutcome runJob(Job job, JobEnvironment& env, const std::function<ToolResult()>& tool) {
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
            outcome.journalId = env.log.push(outcome.path, outcome.record).id;
        } catch (...) {
            // The outputs are written; the record is all that is missing.
            outcome.recordProblem = currentCause();
        }
        return outcome;
    }
    try {
        outcome.record = failureRecord(job, timestampText(env.now()));
        if (outcome.path.empty()) outcome.path = recordPath(jobPathPrefix(job), env.machineId());
        outcome.journalId = env.log.push(outcome.path, outcome.record).id;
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
