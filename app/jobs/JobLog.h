#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/jobs/Settings.h"

namespace ratedesk {

// The database refused this record itself (HTTP 400: a key or value it
// cannot store); records after it may still get through.
class RecordRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Sends one record to the database: PUT of body to url, with the credential
// (when not empty) as the "auth" query parameter. Throws on a network failure
// or a reply that is not 2xx (RecordRefused for a 400); the message names
// url but never the credential.
class RecordTransport {
  public:
    virtual ~RecordTransport() = default;
    virtual void put(const std::string& url, std::string_view auth, const std::string& body) = 0;
    // Makes a put in flight, and every later one, give up soon; from any thread.
    virtual void cancel() {}
};

enum class DeliveryState {
    Pending,    // journaled, not yet taken by the database
    Delivered,  // the database took it
    Local,      // no database address configured: the journal is the log
    Refused,    // the database refused the record itself; not sent again until retried
};

// "pending", "delivered", "local", "refused".
std::string_view deliveryStateName(DeliveryState state);

enum class JournalFilter {
    All,
    Queued,  // pending and refused
};

struct JournalEntry {
    std::int64_t id = 0;
    std::string path;  // record path, ending in "/"
    std::string key;   // push id, the record's child key
    nlohmann::json record;
    std::string created;  // timestamp text of journaling
    DeliveryState state = DeliveryState::Pending;
    std::string lastError;  // why the last delivery failed, or why it was refused
};

struct PushOutcome {
    std::int64_t id = 0;  // the journal entry
    std::string key;
    DeliveryState state = DeliveryState::Pending;  // Pending or Local
};

// database address + path + key + ".json", with exactly one '/' between the
// address and the path.
std::string recordUrl(std::string_view databaseUrl, std::string_view path, std::string_view key);
// url + "?auth=" + the percent-encoded credential; url alone when it is empty.
std::string withAuthParameter(std::string_view url, std::string_view auth);

// The job log: every record is journaled durably (SQLite) under a new push
// id and delivered with a PUT to database address + path + key + ".json",
// so a retry rewrites the same child and a record lands exactly once.
// Delivery goes oldest first and stops at the first failure, except for a
// record the database refuses on its own content, which is set aside as
// refused. Without a database address the journal is the log.
//
// push() only journals. With deliverInBackground a worker thread owned by
// the log delivers: woken by every push, backing off while the database is
// down; at destruction it gets shutdownGrace to finish what is in flight,
// the rest stays queued for the next start.
class JobLog {
  public:
    struct Options {
        std::filesystem::path journalFile;  // empty: kept in memory only
        std::string databaseUrl;            // empty: journal only
        std::string databaseAuth;           // sent as the "auth" query parameter when set
        bool deliverInBackground = false;
        int historyDays = 90;  // delivered records older than this are pruned
        std::chrono::milliseconds shutdownGrace{3000};
        std::chrono::milliseconds firstRetry{500};
        std::chrono::milliseconds longestRetry{60000};
    };
    // A journal file that cannot be opened does not stop the log: it keeps
    // its records in memory and journalProblem() says why.
    JobLog(Options options, std::unique_ptr<RecordTransport> transport);
    ~JobLog();
    JobLog(const JobLog&) = delete;
    JobLog& operator=(const JobLog&) = delete;

    // Journals the record and wakes the worker. Throws only when the record
    // cannot be journaled.
    PushOutcome push(const std::string& path, const nlohmann::json& record);
    // Delivers queued records now, on the calling thread, oldest first;
    // stops at the first failure other than a refused record. Returns how
    // many were delivered. Never throws.
    std::size_t deliverPending();
    // Waits until the entry is no longer pending or the time is up; returns
    // it as it then stands (nothing for an unknown id).
    std::optional<JournalEntry> waitForDelivery(std::int64_t id, std::chrono::milliseconds timeout);
    std::optional<JournalEntry> entry(std::int64_t id) const;
    // The latest count entries in the order they were journaled.
    std::vector<JournalEntry> latest(std::size_t count, JournalFilter filter) const;
    std::vector<JournalEntry> latest(std::size_t count, bool queuedOnly) const {
        return latest(count, queuedOnly ? JournalFilter::Queued : JournalFilter::All);
    }
    // Refused records back into the queue; returns how many.
    std::size_t retryRefused();

    // Why records cannot be kept locally (empty when they can), and what
    // happened to a damaged journal file.
    const std::string& journalProblem() const;
    const std::string& journalNotice() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The libcurl transport: HTTPS with the certificate verified, connect and
// total time-outs. Plain http only to this computer (127.0.0.1, ::1,
// localhost), past any proxy; any other address is refused unsent.
std::unique_ptr<RecordTransport> makeCurlTransport();

// The job log as configured by the settings, its journal in the data
// folder, delivering in the background.
std::unique_ptr<JobLog> openJobLog(const Settings& settings);

}  // namespace ratedesk
