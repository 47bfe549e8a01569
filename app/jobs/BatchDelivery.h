#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/jobs/BatchOutcome.h"

namespace ratedesk {

class JobLog;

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

}  // namespace ratedesk
