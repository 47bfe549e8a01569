#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/joblog/JobLog.h"

struct sqlite3;

namespace ratedesk {

// The SQLite journal under the job log. Each write is committed with
// synchronous=FULL before it returns. Several processes may share the file:
// a lock held by another is waited for (each write is one whole transaction,
// begun again while the file stays busy), and a record is claimed for a
// lease before it is sent, so that only one of them sends it. Every failure
// throws JournalError. One connection, used from one thread at a time.
class Journal {
  public:
    // Opens or creates the file. A file that is not a journal database (or a
    // damaged one) is moved aside to <file>.damaged-<time> and a new one
    // started; movedAside() then names it.
    explicit Journal(const std::filesystem::path& file, JournalLockWaits waits = {});
    // A journal kept in memory only, for when no file can be kept.
    static Journal inMemory();
    // The journal file if it exists, opened without creating anything; for
    // listing and for retrying refused records.
    static std::optional<Journal> openExisting(const std::filesystem::path& file, bool readOnly);

    // From any thread: every wait for a lock, now and later, gives up once
    // after has passed, and its operation throws; one that finds the file
    // free goes on. For shutting down while another process holds the file.
    void interrupt(std::chrono::milliseconds after = {});

    ~Journal();
    Journal(Journal&& other) noexcept;
    Journal& operator=(Journal&&) = delete;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // history: the job's own details for the history window (JSON text;
    // empty for none), kept in the journal only and never sent.
    std::int64_t append(const std::string& path, const std::string& key, const std::string& body,
                        const std::string& created, DeliveryState state,
                        const std::string& history = {});
    // Pending entries that no one holds a lease on, oldest first (refused
    // ones are not pending).
    std::vector<JournalEntry> pending() const;
    // Takes the lease on a pending entry until now + lease; false when it is
    // no longer pending or someone else holds it.
    bool claim(std::int64_t id, std::chrono::milliseconds lease);
    // Gives up a lease without a delivery, so anyone may send it now.
    void release(std::int64_t id);
    struct Counts {
        std::size_t pending = 0;
        std::size_t leased = 0;  // of the pending ones, those someone holds now
        std::size_t refused = 0;
    };
    Counts counts() const;
    std::optional<JournalEntry> entry(std::int64_t id) const;
    std::optional<DeliveryState> stateOf(std::int64_t id) const;
    void markDelivered(std::int64_t id);
    // The attempt failed; the lease goes, the entry stays pending.
    void markFailed(std::int64_t id, const std::string& error);
    // A final state: the database will not take this record as it is.
    void markRefused(std::int64_t id, const std::string& reason);
    // Refused records back into the queue; returns how many.
    std::size_t requeueRefused();
    // Local records (journaled without a database) into the queue; returns
    // how many.
    std::size_t queueLocal();
    // One refused record back into the queue; false when it is not refused.
    bool requeue(std::int64_t id);
    // The latest count records of jobs (not of sign-ins), newest first.
    std::vector<JournalEntry> jobHistory(std::size_t count) const;
    // Delivered records journaled before the cutoff (timestamp text) go;
    // returns how many.
    std::size_t pruneDelivered(const std::string& createdBefore);
    std::vector<JournalEntry> latest(std::size_t count, JournalFilter filter) const;
    // How many entries latest could list with no limit.
    std::size_t count(JournalFilter filter) const;

    // The synchronous setting in force (2 is FULL).
    int synchronousMode() const;
    const std::filesystem::path& movedAside() const { return movedAside_; }

    // The lock waits and their interruption (in Journal.cpp).
    struct Waiting;

  private:
    Journal() = default;
    void open(int flags);
    void prepareSchema();

    sqlite3* db_ = nullptr;
    // Where it lives does not move with the journal: SQLite's busy handler
    // holds it.
    std::unique_ptr<Waiting> waiting_;
    std::filesystem::path file_;
    std::filesystem::path movedAside_;
    const char* columns_ = "id, path, key, body, created, state, last_error, history";
};

class JournalError : public std::runtime_error {
  public:
    explicit JournalError(const std::string& what, int sqliteCode = 0)
        : std::runtime_error(what), sqliteCode_(sqliteCode) {}
    int sqliteCode() const { return sqliteCode_; }

  private:
    int sqliteCode_;
};

}  // namespace ratedesk
