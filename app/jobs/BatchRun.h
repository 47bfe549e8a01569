#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/jobs/JobRun.h"
#include "app/jobs/ToolTable.h"
#include "carriers/CarrierRecognition.h"
#include "template/OutputNames.h"
#include "template/WorkProgress.h"

namespace ratedesk {

class JobLog;

// An entry of a batch that cannot be read as a sheet, and why: a folder that
// cannot be listed, a FIFO, a device, a link to nothing, a missing name.
struct UnreadableEntry {
    std::string path;
    std::string cause;
};

// The sheets named by files and folders: a file as given, a folder's files
// one level deep (every level with recursive), in name order; each file
// once, however often it is named or reached (through its folder, a link).
// Our own outputs are left out by name; hidden files and lock files ("~$")
// too, silently. A file-system problem is never thrown: the entry goes to
// unreadable with its cause, and the rest is collected.
struct BatchSheets {
    std::vector<std::string> sheets;          // UTF-8 paths
    std::vector<std::string> skipped;         // our outputs, by name
    std::vector<UnreadableEntry> unreadable;  // in the order met
};
BatchSheets collectSheets(std::span<const std::string> paths, bool recursive);

// Where each sheet of a batch saves its pair, for each way of naming one
// (a named carrier's alone; with recognition, both). Sheets whose specified
// names coincide (HMM.March.xlsx and HMM.April.xlsx both make HMM_Filled.xls;
// X.xls and X.xlsx) are kept apart: the first in batch order keeps them, the
// later ones get apartOutputNames. Decided before the batch starts, so a
// sheet's names do not depend on which job ends first.
struct SheetNames {
    std::optional<OutputNames> converter;  // none: the family is not this sheet's
    std::optional<OutputNames> msc;        // or its specified names cannot be made
    // The sheet that keeps the specified names, where this one's were kept
    // apart from them; empty otherwise.
    std::string apartFromConverter;
    std::string apartFromMsc;
};
std::vector<SheetNames> batchOutputNames(std::span<const std::string> sheets,
                                         std::optional<Carrier> carrier);

enum class SheetState { Converted, Failed, Skipped };

// One sheet's job as the summary tells it.
struct SheetOutcome {
    std::string path;
    std::string carrier;  // "HSUD"; empty when none was recognised
    SheetState state = SheetState::Failed;
    long long lines = 0;
    long long unresolved = 0;  // cells left unresolved and marked
    std::string cause;         // why it failed or was skipped
    std::vector<std::string> outputs;
    // The sheet whose outputs have the names this one's would have had; its
    // own are named apart (see batchOutputNames). Empty: the specified names.
    std::string namedApartFrom;
    // The boxes the sheet's job would have shown one by one, except the
    // completion box: mismatch warnings, with their details.
    std::vector<std::string> warnings;
    std::string recordPath;
    nlohmann::json record;       // null: none
    std::int64_t journalId = 0;  // 0: no record
};

struct BatchProgress {
    std::size_t done = 0;
    std::size_t total = 0;
    std::vector<std::string> running;  // paths of the sheets being converted
};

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
    std::function<std::jthread(std::function<void()>)> startWorker;
    std::function<void(const std::string&)> notice;
};

// Converts every sheet as its own job, side by side: the job run of its
// converter (or of the recognised one) with the sheet answering the file
// dialog, its record pushed to the log, its boxes collected instead of
// shown. A failing sheet never stops the others. env gives the log, the
// machine id and the clock; its dialogs are not used. Outcomes come back in
// the order of sheets.
std::vector<SheetOutcome> runBatch(std::span<const std::string> sheets, JobEnvironment& env,
                                   const BatchOptions& options);
// The same for collected sheets, their skipped outputs and their unreadable
// entries (failed, with the cause) after them as outcomes of their own.
std::vector<SheetOutcome> runBatch(const BatchSheets& found, JobEnvironment& env,
                                   const BatchOptions& options);

// Waits for the records of the outcomes to be delivered, all within the
// one timeout; returns each journal id's delivery text in the order of the
// outcomes ("delivered", "local", "refused: ...", "queued: ..."), empty
// where a sheet has no record.
std::vector<std::string> waitForDeliveries(JobLog& log, std::span<const SheetOutcome> outcomes,
                                           std::chrono::milliseconds timeout);

// "delivered", "local", "refused: <why>", or "queued: " and what happened to
// the entry's own record: what its last attempt met ("PUT <url>: HTTP 503
// ..."), that it is on its way, or why it was not tried ("not tried: the
// database refused the last attempt 3 s ago, HTTP 503"); "not kept: <why>"
// for one in a journal that ends with the program.
std::string deliveryText(JobLog& log, std::int64_t journalId, std::chrono::milliseconds timeout);

struct BatchTotals {
    std::size_t converted = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;
    long long lines = 0;
    long long unresolved = 0;
};
BatchTotals batchTotals(std::span<const SheetOutcome> outcomes);

// The summary box of a batch in the window: "5 sheets converted, 1 failed"
// (and how many were skipped), and one line per sheet for its details.
std::string batchSummaryText(const BatchTotals& totals);
std::string batchSummaryDetails(std::span<const SheetOutcome> outcomes);

// Where a sheet named apart saved its pair, and whose names it kept apart
// from: "saved as X.xlsx_Filled.xls and X.xlsx_CubicValues.xls, apart from
// the outputs of X.xls".
std::string namedApartText(const SheetOutcome& outcome);

// The batch's line in the window while it runs.
std::string batchProgressText(const BatchProgress& progress);

}  // namespace ratedesk
