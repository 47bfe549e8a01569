/*
 * Writes each record to a journal first and then tries to send it, so a record outlasts a database
 * that cannot be reached. push appends an entry and, when there is a database, starts a delivery
 * round over all pending entries, oldest leftovers included. The outcome of each attempt is marked
 * in the journal, which later rounds read again. Without a database address or a transport,
 * entries are stored as Local and no round sends anything.
 */
#include "app/jobs/JobLog.h"

#include <chrono>
#include <exception>

#include "app/jobs/Journal.h"
#include "app/jobs/PushId.h"
#include "app/jobs/Timestamp.h"

namespace ratedesk {

std::string_view deliveryStateName(DeliveryState state) {
    switch (state) {
        case DeliveryState::Pending:
            return "pending";
        case DeliveryState::Delivered:
            return "delivered";
        case DeliveryState::Local:
            return "local";
    }
    return "pending";
}

// Slashes at the joints are trimmed, so "base//", "/jobs/" and "k" give "base/jobs/k.json".
std::string recordUrl(std::string_view databaseUrl, std::string_view path, std::string_view key) {
    while (!databaseUrl.empty() && databaseUrl.back() == '/') databaseUrl.remove_suffix(1);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    std::string url(databaseUrl);
    url += '/';
    url += path;
    url += '/';
    url += key;
    url += ".json";
    return url;
}

// Percent-encodes everything outside the unreserved characters, byte by byte: "a+b" becomes
// "?auth=a%2Bb". An empty auth adds no parameter.
std::string withAuthParameter(std::string_view url, std::string_view auth) {
    std::string result(url);
    if (auth.empty()) return result;
    result += "?auth=";
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : auth) {
        // char may be signed; without the cast a byte above 127 would be negative and the shift
        // below would index outside hex.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                                byte == '.' || byte == '~';
        if (unreserved) {
            result += c;
        } else {
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 0xF];
        }
    }
    return result;
}

namespace {

// A text that is not UTF-8 (a file name in a legacy code page) must not
// make a record unwritable.
std::string recordBody(const nlohmann::json& record) {
    // Written on one line, with non-ASCII text left as it is; invalid bytes become the replacement
    // character, where the default handler would throw.
    return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

struct JobLog::Impl {
    Options options;
    std::unique_ptr<RecordTransport> transport;
    Journal journal;
    PushIdGenerator pushIds;

    // The journal is opened from the options member, since o has been moved from by then; options
    // must therefore stay declared before journal.
    Impl(Options o, std::unique_ptr<RecordTransport> t)
        : options(std::move(o)), transport(std::move(t)), journal(options.journalFile) {}

    bool hasDatabase() const { return !options.databaseUrl.empty() && transport != nullptr; }

    enum class Delivery { Taken, Refused, Failed };

    // Sends one entry and marks the result. If marking fails after a successful send, the
    // exception leaves the entry pending and it is sent again later, to the same address because
    // the key is stored with it.
    Delivery deliver(const JournalEntry& entry) {
        const std::string url = recordUrl(options.databaseUrl, entry.path, entry.key);
        try {
            transport->put(url, options.databaseAuth, recordBody(entry.record));
        } catch (const RecordRefused& e) {
            journal.markFailed(entry.id, e.what());
            return Delivery::Refused;
        } catch (const std::exception& e) {
            journal.markFailed(entry.id, e.what());
            return Delivery::Failed;
        }
        journal.markDelivered(entry.id);
        return Delivery::Taken;
    }
};

JobLog::JobLog(Options options, std::unique_ptr<RecordTransport> transport)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(transport))) {}

// Defined here, where Impl is complete, as unique_ptr needs for deleting it.
JobLog::~JobLog() = default;

PushOutcome JobLog::push(const std::string& path, const nlohmann::json& record) {
    PushOutcome outcome;
    outcome.key = impl_->pushIds.next();
    outcome.state = impl_->hasDatabase() ? DeliveryState::Pending : DeliveryState::Local;
    // Appending comes before any sending and its errors reach the caller: a record that is not
    // journaled is not sent.
    const std::int64_t id =
        impl_->journal.append(path, outcome.key, recordBody(record),
                              timestampText(std::chrono::system_clock::now()), outcome.state);
    if (outcome.state == DeliveryState::Local) return outcome;
    deliverPending();
    try {
        outcome.state = impl_->journal.stateOf(id).value_or(DeliveryState::Pending);
    } catch (const std::exception&) {
        // Journaled is all push() promises; the state is only a report.
    }
    outcome.delivered = outcome.state == DeliveryState::Delivered;
    return outcome;
}

std::size_t JobLog::deliverPending() {
    if (!impl_->hasDatabase()) return 0;
    std::size_t delivered = 0;
    try {
        for (const JournalEntry& entry : impl_->journal.pending()) {
            const Impl::Delivery result = impl_->deliver(entry);
            // A refused record stays queued; the database still takes others.
            if (result == Impl::Delivery::Refused) continue;
            // Other failures probably hit the next entry too, so the round ends rather than
            // waiting for each. With three entries, one taken and the second failed, the result is
            // 1 and the third is not tried.
            if (result == Impl::Delivery::Failed) break;
            ++delivered;
        }
    } catch (const std::exception&) {
        // A journal that cannot be read or marked now is tried again next time.
    }
    return delivered;
}

std::vector<JournalEntry> JobLog::latest(std::size_t count, bool pendingOnly) const {
    return impl_->journal.latest(count, pendingOnly);
}

std::unique_ptr<JobLog> openJobLog(const Settings& settings, bool deliverQueued) {
    JobLog::Options options;
    options.journalFile = settings.dataDir / "journal.sqlite";
    options.databaseUrl = settings.databaseUrl;
    options.databaseAuth = settings.databaseAuth;
    // The address is tested through settings because options is moved in the same call. The null
    // transport makes the log local.
    auto log = std::make_unique<JobLog>(
        std::move(options), settings.databaseUrl.empty() ? nullptr : makeCurlTransport());
    if (deliverQueued) log->deliverPending();
    return log;
}

}  // namespace ratedesk
