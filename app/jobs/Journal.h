#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/jobs/JobLog.h"

struct sqlite3;

namespace ratedesk {

// The SQLite journal under the job log. Each write is committed with
// synchronous=FULL before it returns. Every failure throws JournalError.
// One connection, used from one thread at a time.
class Journal {
  public:
    // Opens or creates the file. A file that is not a journal database (or a
    // damaged one) is moved aside to <file>.damaged-<time> and a new one
    // started; movedAside() then names it.
    explicit Journal(const std::filesystem::path& file);
    // A journal kept in memory only, for when no file can be kept.
    static Journal inMemory();
    // The journal file if it exists, opened without creating anything; for
    // listing and for retrying refused records.
    static std::optional<Journal> openExisting(const std::filesystem::path& file, bool readOnly);

    ~Journal();
    Journal(Journal&& other) noexcept;
    Journal& operator=(Journal&&) = delete;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    std::int64_t append(const std::string& path, const std::string& key, const std::string& body,
                        const std::string& created, DeliveryState state);
    // Pending entries, oldest first (refused ones are not).
    std::vector<JournalEntry> pending() const;
    std::optional<JournalEntry> entry(std::int64_t id) const;
    std::optional<DeliveryState> stateOf(std::int64_t id) const;
    void markDelivered(std::int64_t id);
    void markFailed(std::int64_t id, const std::string& error);
    // A final state: the database will not take this record as it is.
    void markRefused(std::int64_t id, const std::string& reason);
    // Refused records back into the queue; returns how many.
    std::size_t requeueRefused();
    // Delivered records journaled before the cutoff (timestamp text) go;
    // returns how many.
    std::size_t pruneDelivered(const std::string& createdBefore);
    std::vector<JournalEntry> latest(std::size_t count, JournalFilter filter) const;

    // The synchronous setting in force (2 is FULL).
    int synchronousMode() const;
    const std::filesystem::path& movedAside() const { return movedAside_; }

  private:
    Journal() = default;
    void open(int flags);
    void prepareSchema();

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    std::filesystem::path movedAside_;
};

class JournalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace ratedesk
