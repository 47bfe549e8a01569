#include "app/jobs/BatchRun.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "app/jobs/BatchDialogs.h"
#include "dialogs/Boxes.h"
#include "robot/feeding/RobotEnvironment.h"
#include "template/ConversionError.h"
#include "template/OutputNames.h"
#include "workbook/Files.h"
#include "workbook/Workbook.h"

namespace ratedesk {

namespace {

SheetOutcome runSheet(const std::string& path, JobEnvironment& env, std::optional<Carrier> carrier,
                      WorkProgress& progress, const SheetNames& names) {
    SheetOutcome outcome;
    outcome.path = path;
    // Read once: the converter is handed the workbook recognition read.
    std::optional<workbook::Workbook> read;
    try {
        read = workbook::openWorkbook(workbook::fileSystemPath(path));
        const Recognition recognition = recognise(*read, lastPathComponent(path));
        if (recognition.ownOutput) {
            outcome.state = SheetState::Skipped;
            outcome.cause = recognition.explanation();
            return outcome;
        }
        if (!carrier) carrier = recognition.carrier();
        if (!carrier) {
            outcome.cause = recognition.explanation();
            return outcome;
        }
    } catch (...) {
        // A named carrier's job still runs, and fails with its record.
        if (!carrier) {
            outcome.cause = currentCause();
            return outcome;
        }
    }
    outcome.carrier = carrierTitle(*carrier);

    SheetDialogs dialogs(path, progress);
    JobEnvironment sheetEnv{env.log, dialogs, env.machineId, env.now};
    RobotEnvironment robot = RobotEnvironment::withoutInput();
    ToolServices services{.dialogs = dialogs, .robot = robot, .options = {}};
    services.openChosen = handingOver(path, std::move(read));
    const OutputNaming& naming = carrierDeclaration(*carrier).outputs;
    const BatchPair* pair = names.under(naming);
    if (pair != nullptr && !pair->apartFrom.empty()) services.outputs = pair->names;
    const ToolEntry& converter = converterEntry(*carrier);
    JobOutcome job = runTool(converter, sheetEnv, services);

    outcome.recordPath = std::move(job.path);
    outcome.record = std::move(job.record);
    outcome.journalId = job.journalId;
    outcome.warnings = dialogs.warnings();
    if (job.result && converter.counts != nullptr) {
        const BatchCounts counts = converter.counts(*job.result);
        outcome.lines = counts.lines;
        outcome.unresolved = counts.unresolved;
    }
    if (job.result && std::holds_alternative<HandledFailure>(*job.result))
        job.cause = std::get<HandledFailure>(*job.result).cause;
    else if (job.succeeded)
        outcome.state = SheetState::Converted;
    if (outcome.state == SheetState::Converted) {
        const OutputNames saved = outputNamesOf(services.outputs, naming, path);
        outcome.outputs = {saved.filled, saved.cubicValues};
        if (services.outputs) outcome.namedApartFrom = pair->apartFrom;
    } else {
        outcome.state = SheetState::Failed;
        outcome.cause = job.cause.empty() ? "the conversion failed" : job.cause;
    }
    return outcome;
}

}  // namespace

std::vector<SheetOutcome> runBatch(std::span<const std::string> sheets, JobEnvironment& env,
                                   const BatchOptions& options) {
    std::vector<SheetOutcome> outcomes(sheets.size());
    if (sheets.empty()) return outcomes;

    // Largest first, so that a big sheet met last does not keep the other
    // cores waiting for it at the end.
    std::vector<std::size_t> order(sheets.size());
    std::vector<std::uintmax_t> sizes(sheets.size());
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        order[i] = i;
        std::error_code error;
        sizes[i] = workbook::fileSize(workbook::fileSystemPath(sheets[i]), error);
        if (error) sizes[i] = 0;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });

    const std::vector<SheetNames> names = batchOutputNames(sheets, options.carrier);

    std::mutex progressMutex;
    BatchProgress progress{.done = 0, .total = sheets.size(), .running = {}};
    const auto tell = [&] {
        if (options.progress) options.progress(progress);
    };
    const auto convert = [&](std::size_t i) {
        {
            const std::lock_guard lock(progressMutex);
            progress.running.push_back(sheets[i]);
            tell();
        }
        try {
            WorkProgress& stops = options.stops ? *options.stops : WorkProgress::none();
            stops.checkStop();
            outcomes[i] = runSheet(sheets[i], env, options.carrier, stops, names[i]);
        } catch (const WorkStopped& stopped) {
            // Not begun: no job, no record.
            outcomes[i].path = sheets[i];
            outcomes[i].state = SheetState::Failed;
            outcomes[i].cause = std::string(stopped.what()) + ": not converted";
        } catch (...) {
            // runTool lets nothing escape; anything else is this sheet's alone.
            outcomes[i].path = sheets[i];
            outcomes[i].state = SheetState::Failed;
            outcomes[i].cause = currentCause();
        }
        const std::lock_guard lock(progressMutex);
        std::erase(progress.running, sheets[i]);
        ++progress.done;
        tell();
    };
    WorkerPoolOptions pool{
        .workers = options.workers, .startWorker = options.startWorker, .shortOfThreads = {}};
    if (options.notice)
        pool.shortOfThreads = [&](unsigned working, unsigned asked, const std::string& cause) {
            options.notice("converting on " + std::to_string(working) + " of " +
                           std::to_string(asked) + " threads: no more could be started: " + cause);
        };
    runOnWorkers(order, pool, convert);
    return outcomes;
}

std::vector<SheetOutcome> runBatch(const BatchSheets& found, JobEnvironment& env,
                                   const BatchOptions& options) {
    std::vector<SheetOutcome> outcomes = runBatch(found.sheets, env, options);
    for (const std::string& skipped : found.skipped) {
        SheetOutcome outcome;
        outcome.path = skipped;
        outcome.state = SheetState::Skipped;
        outcome.cause = "named as one of our outputs";
        outcomes.push_back(std::move(outcome));
    }
    for (const UnreadableEntry& entry : found.unreadable) {
        SheetOutcome outcome;
        outcome.path = entry.path;
        outcome.state = SheetState::Failed;
        outcome.cause = entry.cause;
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

}  // namespace ratedesk
