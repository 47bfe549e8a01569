#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/jobs/JobRun.h"
#include "app/jobs/ToolTable.h"
#include "carriers/CarrierRecognition.h"
#include "template/WorkProgress.h"

namespace ratedesk {

class JobLog;

// The converter's entry in the tool table.
const ToolEntry& converterEntry(Carrier carrier);
// The carrier of "convert NAME"; none for any other name.
std::optional<Carrier> carrierOfCommand(std::string_view name);

// The sheets named by files and folders: a file as given, a folder's files
// one level deep (every level with recursive), in name order. Our own
// outputs are left out by name; hidden files and lock files ("~$") too.
struct BatchSheets {
    std::vector<std::string> sheets;   // UTF-8 paths
    std::vector<std::string> skipped;  // our outputs, by name
};
// Throws std::runtime_error naming a path that is neither file nor folder.
BatchSheets collectSheets(std::span<const std::string> paths, bool recursive);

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
};

// Converts every sheet as its own job, side by side: the job run of its
// converter (or of the recognised one) with the sheet answering the file
// dialog, its record pushed to the log, its boxes collected instead of
// shown. A failing sheet never stops the others. env gives the log, the
// machine id and the clock; its dialogs are not used. Outcomes come back in
// the order of sheets.
std::vector<SheetOutcome> runBatch(std::span<const std::string> sheets, JobEnvironment& env,
                                   const BatchOptions& options);
// The same for collected sheets, their skipped outputs after them as
// outcomes of their own.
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

// The batch's line in the window while it runs.
std::string batchProgressText(const BatchProgress& progress);

}  // namespace ratedesk
