#pragma once

// A batch: every sheet of some files and folders converted as its own job,
// side by side. Its parts, each in a file of its own: finding the sheets
// (BatchWalk), naming their outputs apart (BatchNames), the threads
// (WorkerPool), one sheet's dialogs (BatchDialogs), waiting for the records'
// delivery (BatchDelivery) and the texts that tell the outcome (BatchSummary).

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/jobs/BatchDelivery.h"
#include "app/jobs/BatchNames.h"
#include "app/jobs/BatchOutcome.h"
#include "app/jobs/BatchSummary.h"
#include "app/jobs/BatchWalk.h"
#include "app/jobs/JobRun.h"
#include "app/jobs/ToolTable.h"
#include "app/jobs/WorkerPool.h"
#include "carriers/CarrierRecognition.h"
#include "template/WorkProgress.h"

namespace ratedesk {

struct BatchOptions {
    std::optional<Carrier> carrier;  // none: each sheet's own, recognised
    unsigned workers = 0;            // 0: one per core
    // Called from the workers, one call at a time, whenever a sheet starts
    // or ends.
    std::function<void(const BatchProgress&)> progress;
    // Where a stop is asked for (and progress told, from every worker at
    // once): sheets not yet begun are not converted, and those under way
    // stop at their next step, writing nothing. None: the batch runs to its end.
    WorkProgress* stops = nullptr;
    // Starts a worker thread; std::jthread by default, a failing one in
    // tests. A worker that cannot be started leaves the batch to those that
    // could (the calling thread at least), and notice says so.
    StartWorker startWorker;
    std::function<void(const std::string&)> notice;
};

// Converts every sheet as its own job, side by side, the largest first: the
// job run of its converter (or of the recognised one) with the sheet
// answering the file dialog, its record pushed to the log, its boxes
// collected instead of shown. A failing sheet never stops the others. env
// gives the log, the machine id and the clock; its dialogs are not used.
// Outcomes come back in the order of sheets.
std::vector<SheetOutcome> runBatch(std::span<const std::string> sheets, JobEnvironment& env,
                                   const BatchOptions& options);
// The same for collected sheets, their skipped outputs and their unreadable
// entries (failed, with the cause) after them as outcomes of their own.
std::vector<SheetOutcome> runBatch(const BatchSheets& found, JobEnvironment& env,
                                   const BatchOptions& options);

}  // namespace ratedesk
