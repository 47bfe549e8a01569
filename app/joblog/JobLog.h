#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/system/Settings.h"

namespace ratedesk {

// The database refused this record itself (HTTP 400: a key or value it
// cannot store); records after it may still get through.
class RecordRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Why a record did not get through. A time-out or a lost answer is this one
// request's; the others say the database cannot be reached or takes nothing
// now.
enum class DeliveryFault { Refused, Unreachable, TimedOut, AnswerLost, Tls, HttpStatus, Other };

// url as it may be shown or stored: without a user part (user:password@)
// and without a query or fragment, which can carry credentials.
std::string shownAddress(std::string_view url);

class DeliveryFailed : public std::runtime_error {
  public:
    // what: "PUT <url>: <cause> (<detail>)", url as shownAddress gives it;
    // cause alone is short, such as "connection refused" or "HTTP 503", for
    // a line in the window.
    DeliveryFailed(DeliveryFault fault, const std::string& url, std::string cause,
                   const std::string& detail = {})
        : std::runtime_error("PUT " + shownAddress(url) + ": " + cause +
                             (detail.empty() ? "" : " (" + detail + ")")),
          fault_(fault),
          cause_(std::move(cause)) {}
    DeliveryFault fault() const { return fault_; }
    const std::string& cause() const { return cause_; }
    // The next record may still get through in the same round.
    bool isThisRequestOnly() const {
        return fault_ == DeliveryFault::TimedOut || fault_ == DeliveryFault::AnswerLost;
    }

  private:
    DeliveryFault fault_;
    std::string cause_;
};

// Sends one record to the database: PUT of body to url, with the credential
// (when not empty) as the "auth" query parameter, waiting at most timeout
// for the answer. Throws DeliveryFailed on a network failure or a reply that
// is not 2xx (RecordRefused for a 400); the message names url but never the
// credential.
class RecordTransport {
  public:
    virtual ~RecordTransport() = default;
    virtual void put(const std::string& url, std::string_view auth, const std::string& body,
                     std::chrono::milliseconds timeout) = 0;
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
    // What the history shows of a job beyond its record (its files, its
    // unresolved places, the cause of a failure); null for none.
    nlohmann::json history;
};

struct PushOutcome {
    std::int64_t id = 0;  // the journal entry
    std::string key;
    DeliveryState state = DeliveryState::Pending;  // Pending or Local
};

// How long a lock that another process holds on the journal is waited for:
// each attempt, and a whole transaction begun again and again.
struct JournalLockWaits {
    std::chrono::milliseconds attempt{5000};
    std::chrono::milliseconds span{60000};
};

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

// database address + path + key + ".json", with exactly one '/' between the
// address and the path; a query of the address stays at the end.
std::string recordUrl(std::string_view databaseUrl, std::string_view path, std::string_view key);
// url + "?auth=" (or "&auth=" after a query) + the percent-encoded
// credential; url alone when it is empty.
std::string withAuthParameter(std::string_view url, std::string_view auth);

// The job log: every record is journaled durably (SQLite) under a new push
// id and delivered with a PUT to database address + path + key + ".json",
// so a retry rewrites the same child and a record lands exactly once.
// Delivery goes oldest first. A round stops when the database cannot be
// reached or takes nothing; a request that timed out or lost its answer
// does not hold back the records after it, and a record the database
// refuses on its own content is set aside as refused. Each record is
// claimed in the journal for a lease before it is sent, so processes
// sharing the journal do not send the same record at once. Without a
// database address the journal is the log.
//
// Records journaled while no database was configured (local ones) are
// queued for delivery once a log with a database opens the journal.
//
// push() only journals. With deliverInBackground a worker thread owned by
// the log delivers: woken by every push, backing off while the database is
// down (firstRetry doubling up to longestRetry), and giving a slow database
// more time with every round in which a request timed out (requestTimeout
// doubling up to longestRequestTimeout); at destruction it gets
// shutdownGrace to finish what is in flight, the rest stays queued for the
// next start. A second later every wait for another process's lock on the
// journal is given up, so that the end takes little longer than that grace.
class JobLog {
    struct Impl;

  public:
    struct Options {
        std::filesystem::path journalFile;  // empty: kept in memory only
        std::string databaseUrl;            // empty: journal only
        std::string databaseAuth;           // sent as the "auth" query parameter when set
        bool deliverInBackground = false;
        int historyDays = 90;  // delivered records older than this are pruned (up to
                               // longestHistoryDays)
        std::chrono::milliseconds shutdownGrace{3000};
        std::chrono::milliseconds firstRetry{500};
        std::chrono::milliseconds longestRetry{60000};
        std::chrono::milliseconds requestTimeout{15000};
        std::chrono::milliseconds longestRequestTimeout{120000};
        JournalLockWaits lockWaits = {};
    };
    // A journal file that cannot be opened does not stop the log: it keeps
    // its records in memory and journalProblem() says why.
    JobLog(Options options, std::unique_ptr<RecordTransport> transport);
    ~JobLog();
    JobLog(const JobLog&) = delete;
    JobLog& operator=(const JobLog&) = delete;

    // Journals the record and wakes the worker. Throws only when the record
    // cannot be journaled.
    // history: the job's own details, kept in the local journal only.
    PushOutcome push(const std::string& path, const nlohmann::json& record,
                     const nlohmann::json& history = nullptr);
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
    // One refused record back into the queue; false when it is not refused.
    bool retry(std::int64_t id);
    // The latest count records of jobs, newest first; from any thread.
    std::vector<JournalEntry> jobHistory(std::size_t count) const;
    // What waits now; never throws (a journal that cannot be read counts
    // nothing and says why).
    DeliveryStatus status() const;

    // Hands seen what status() says, at once and then every interval, from a
    // thread of the log's own, until the watch goes; seen should only pass
    // it on. Ending a watch waits for no journal read, only for a call of
    // seen under way.
    class StatusWatch {
      public:
        ~StatusWatch();
        StatusWatch(const StatusWatch&) = delete;
        StatusWatch& operator=(const StatusWatch&) = delete;

      private:
        friend class JobLog;
        StatusWatch(Impl& impl, std::uint64_t id) : impl_(impl), id_(id) {}
        Impl& impl_;
        std::uint64_t id_;
    };
    [[nodiscard]] StatusWatch watchStatus(std::function<void(const DeliveryStatus&)> seen,
                                          std::chrono::milliseconds interval);

    // Why records cannot be kept locally (empty when they can), and what
    // happened to a damaged journal file.
    const std::string& journalProblem() const;
    const std::string& journalNotice() const;
    // Records survive the program (in the journal file).
    bool keepsRecords() const { return journalProblem().empty(); }

  private:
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
