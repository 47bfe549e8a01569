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

#include "app/joblog/DeliveryFaults.h"
#include "app/joblog/DeliveryStatus.h"
#include "app/joblog/RecordTransport.h"
#include "app/joblog/RecordUrl.h"
#include "app/system/Settings.h"

namespace ratedesk {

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

// The job log as configured by the settings, its journal in the data
// folder, delivering in the background.
std::unique_ptr<JobLog> openJobLog(const Settings& settings);

}  // namespace ratedesk
