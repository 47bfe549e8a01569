#include <iostream>
#include <memory>
#include <stdexcept>
#include <utility>

#include "app/jobs/JobHistory.h"
#include "app/jobs/ToolTable.h"
#include "template/ConversionError.h"

namespace ratedesk {

OpenChosen handingOver(std::string path, std::optional<workbook::Workbook> read) {
    auto kept = std::make_shared<std::optional<workbook::Workbook>>(std::move(read));
    return [path = std::move(path), kept](std::string_view chosen) {
        if (!*kept || chosen != path) return openChosenWorkbook(chosen);
        workbook::Workbook book = std::move(**kept);
        kept->reset();
        return book;
    };
}

JobOutcome runTool(const ToolEntry& entry, JobEnvironment& env, ToolServices& services) {
    if (!entry.tool) {
        JobOutcome outcome;
        outcome.cause = std::string(entry.title) + ": " + std::string(kNotAvailableText);
        try {
            env.dialogs.showBox(BoxKind::Information, entry.title, kNotAvailableText);
        } catch (...) {
            outcome.cause += "; the box could not be shown: " + currentCause();
        }
        return outcome;
    }
    const auto call = [&] { return entry.tool(services); };
    switch (entry.run) {
        case ToolRunKind::JobRun: {
            if (!entry.job) throw std::logic_error("a recorded tool without a job");
            // The files its dialogs answered go to the job's history.
            RecordingDialogs recording(services.dialogs);
            ToolServices recorded{.dialogs = recording,
                                  .robot = services.robot,
                                  .options = services.options,
                                  .openChosen = services.openChosen,
                                  .outputs = services.outputs};
            return runJob(
                *entry.job, env, [&] { return entry.tool(recorded); },
                [&](const JobOutcome& outcome) {
                    return jobHistory(entry, recording.chosen(), outcome);
                });
        }
        case ToolRunKind::OwnFailures:
            return runUnrecorded(env, call);
        case ToolRunKind::OwnWindow:
            break;
    }
    // The window's own failures are not the main window's to report, but
    // they must not end the program either.
    JobOutcome outcome;
    try {
        outcome.result = call();
        outcome.succeeded = true;
    } catch (...) {
        outcome.cause = currentCause();
        std::cerr << "ratedesk: " << entry.title << ": " << outcome.cause << std::endl;
    }
    return outcome;
}

}  // namespace ratedesk
