#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/joblog/DeliveryFaults.h"

namespace ratedesk {

enum class DeliveryState {
    Pending,    // journaled, not yet taken by the database
    Delivered,  // the database took it
    Local,      // no database address configured: the journal is the log
    Refused,    // the database refused the record itself; not sent again until retried
};

// "pending", "delivered", "local", "refused".
std::string_view deliveryStateName(DeliveryState state);

// What waits for the database, for the user to see.
struct DeliveryStatus {
    std::size_t waiting = 0;  // journaled, not yet taken by the database
    std::size_t refused = 0;  // set aside until `ratedesk log --retry`
    std::string cause;        // why this process's last attempt failed; empty: none did
    int failedRounds = 0;     // delivery rounds in a row that failed
    std::chrono::milliseconds retryWait{0};       // the wait after the last failed round
    std::chrono::milliseconds requestTimeout{0};  // how long the next request waits
    // How long ago the failed attempt that cause names was, and how it
    // failed; nothing while no attempt of this process has failed.
    std::optional<std::chrono::milliseconds> sinceFailure;
    DeliveryFault fault = DeliveryFault::Other;
    std::int64_t sending = 0;  // the entry this process's worker is sending now; 0: none
};

// "2 job records waiting for the database: no answer yet", with the refused
// ones and the command that sends them again; empty when nothing waits.
std::string deliveryStatusLine(const DeliveryStatus& status);

}  // namespace ratedesk
