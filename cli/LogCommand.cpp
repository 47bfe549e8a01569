/*
 * Lists the job journal as JSON lines, or with --retry queues its refused records again. The
 * filter chosen by --pending serves both the count and the listing, and the count decides how many
 * entries are fetched and whether stderr mentions older ones. Wrong options throw before the try
 * block; later failures print one line and return 1.
 */
#include "cli/LogCommand.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>

#include "app/joblog/JobLog.h"
#include "app/joblog/Journal.h"
#include "app/system/Settings.h"
#include "cli/Arguments.h"
#include "cli/Output.h"

namespace ratedesk::cli {

namespace {

constexpr std::size_t latestCount = 50;
constexpr ToolOption kLogOptions[] = {
    {"--pending", "", ""}, {"--retry", "", ""}, {"--all", "", ""}};
// Two pairs rather than one group of three: --pending may be combined with --all, while --retry
// goes with neither.
constexpr std::string_view kLogChoices[] = {"--pending", "--retry"};
constexpr std::string_view kRetryAndAll[] = {"--retry", "--all"};

}  // namespace

int logCommand(std::span<const std::string_view> args) {
    const Arguments parsed = parseArguments(args, kLogOptions);
    requirePositional(parsed, {}, "log");
    requireAtMostOne(parsed, kLogChoices);
    requireAtMostOne(parsed, kRetryAndAll);
    const bool queuedOnly = parsed.has("--pending");
    const bool all = parsed.has("--all");
    const bool retry = parsed.has("--retry");
    try {
        // Listing creates nothing: no journal, no folder.
        const auto file = Settings::load().dataDir / "journal.sqlite";
        // The flag is true for listing and false for --retry, the one path here that changes
        // records. Having no journal yet is no failure: nothing is printed and the exit code is 0.
        std::optional<Journal> journal = Journal::openExisting(file, !retry);
        if (!journal) return 0;
        if (retry) {
            // Delivery is the business of the next job or start-up.
            const std::size_t requeued = journal->requeueRefused();
            std::cerr << requeued << " refused record" << (requeued == 1 ? "" : "s")
                      << " queued again\n";
            return 0;
        }
        const auto filter = queuedOnly ? JournalFilter::Queued : JournalFilter::All;
        const std::size_t total = journal->count(filter);
        // With 120 matching records and no --all, 50 are shown and the note below speaks of 70
        // older ones. With --all shown equals total, so the note is left out.
        const std::size_t shown = all ? total : std::min(total, latestCount);
        for (const JournalEntry& entry : journal->latest(shown, filter)) {
            const nlohmann::json line = {{"id", entry.id},
                                         {"created", entry.created},
                                         {"path", entry.path},
                                         {"key", entry.key},
                                         {"state", deliveryStateName(entry.state)},
                                         {"error", entry.lastError},
                                         {"record", entry.record}};
            printJsonLine(line);
        }
        // The list is the latest ones: say what is left out, and how to see it.
        if (shown < total)
            std::cerr << "ratedesk log: " << total - shown << " older "
                      << (queuedOnly ? "queued or refused " : "") << "record"
                      << (total - shown == 1 ? "" : "s") << " not listed (the latest " << shown
                      << " of " << total << " are); --all lists every one\n";
    } catch (const std::exception& e) {
        std::cerr << "Error: " << oneLine(e.what()) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace ratedesk::cli
