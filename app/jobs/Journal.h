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
class Journal {
  public:
    explicit Journal(const std::filesystem::path& file);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    std::int64_t append(const std::string& path, const std::string& key, const std::string& body,
                        const std::string& created, DeliveryState state);
    // Pending entries, oldest first.
    std::vector<JournalEntry> pending() const;
    std::optional<DeliveryState> stateOf(std::int64_t id) const;
    void markDelivered(std::int64_t id);
    void markFailed(std::int64_t id, const std::string& error);
    std::vector<JournalEntry> latest(std::size_t count, bool pendingOnly) const;

  private:
    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
};

class JournalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace ratedesk
