#include "cli/LogCommand.h"

#include <exception>
#include <iostream>
#include <string>

#include "app/jobs/JobLog.h"
#include "app/jobs/Settings.h"
#include "cli/Usage.h"

namespace ratedesk::cli {

namespace {

constexpr std::size_t latestCount = 50;

}  // namespace

int logCommand(std::span<const std::string_view> args) {
    bool pendingOnly = false;
    for (const std::string_view arg : args) {
        if (arg == "--pending")
            pendingOnly = true;
        else
            return usageError("log: unknown argument " + std::string(arg));
    }
    try {
        // Listing only: delivery is the business of the next job or start-up.
        const auto log = openJobLog(Settings::load(), false);
        for (const JournalEntry& entry : log->latest(latestCount, pendingOnly)) {
            const nlohmann::json line = {{"id", entry.id},
                                         {"created", entry.created},
                                         {"path", entry.path},
                                         {"key", entry.key},
                                         {"state", deliveryStateName(entry.state)},
                                         {"error", entry.lastError},
                                         {"record", entry.record}};
            std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                      << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace ratedesk::cli
