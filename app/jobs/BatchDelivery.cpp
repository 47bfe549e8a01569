#include "app/jobs/BatchDelivery.h"

#include <algorithm>

#include "app/joblog/JobLog.h"

namespace ratedesk {

namespace {

// Why a queued record's own delivery has not been tried, or that it is on
// its way.
std::string untriedText(const DeliveryStatus& status, std::int64_t journalId) {
    if (status.sending == journalId) return "sent, no answer from the database yet";
    if (!status.sinceFailure) return "not tried yet, older records go first";
    const std::string ago = std::to_string(status.sinceFailure->count() / 1000) + " s ago";
    if (status.fault == DeliveryFault::HttpStatus)
        return "not tried: the database refused the last attempt " + ago + ", " + status.cause;
    return "not tried: the last attempt " + ago + " failed, " + status.cause;
}

}  // namespace

std::string deliveryText(JobLog& log, std::int64_t journalId, std::chrono::milliseconds timeout) {
    const auto entry = log.waitForDelivery(journalId, timeout);
    // A journal in memory keeps nothing past this program.
    const auto unkept = [&](const std::string& what) {
        return "not kept: " + what + "; " + log.journalProblem();
    };
    if (!entry)
        return log.keepsRecords() ? "queued: the record is not in the journal"
                                  : unkept("the record is not in the journal");
    switch (entry->state) {
        case DeliveryState::Delivered:
            return "delivered";
        case DeliveryState::Local:
            return log.keepsRecords() ? "local" : "not kept: " + log.journalProblem();
        case DeliveryState::Refused:
            return log.keepsRecords() ? "refused: " + entry->lastError
                                      : unkept("refused, " + entry->lastError);
        case DeliveryState::Pending:
            break;
    }
    // Its own attempt, else why there was none.
    const std::string what =
        entry->lastError.empty() ? untriedText(log.status(), journalId) : entry->lastError;
    return log.keepsRecords() ? "queued: " + what : unkept(what);
}

std::vector<std::string> waitForDeliveries(JobLog& log, std::span<const SheetOutcome> outcomes,
                                           std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> texts;
    for (const SheetOutcome& outcome : outcomes) {
        if (outcome.journalId == 0) {
            texts.emplace_back();
            continue;
        }
        const auto left = std::max(std::chrono::milliseconds(0),
                                   std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now()));
        texts.push_back(deliveryText(log, outcome.journalId, left));
    }
    return texts;
}

}  // namespace ratedesk
