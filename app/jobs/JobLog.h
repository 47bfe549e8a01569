#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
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
};

enum class DeliveryState {
    Pending,    // journaled, not yet taken by the database
    Delivered,  // the database took it
    Local,      // no database address configured: the journal is the log
};

// "pending", "delivered", "local".
std::string_view deliveryStateName(DeliveryState state);

struct JournalEntry {
    std::int64_t id = 0;
    std::string path;  // record path, ending in "/"
    std::string key;   // push id, the record's child key
    nlohmann::json record;
    std::string created;  // timestamp text of journaling
    DeliveryState state = DeliveryState::Pending;
    std::string lastError;  // why the last delivery failed
};

struct PushOutcome {
    std::string key;
    bool delivered = false;  // false: queued for a later delivery, or local only
    DeliveryState state = DeliveryState::Pending;
};

// database address + path + key + ".json", with exactly one '/' between the
// address and the path.
std::string recordUrl(std::string_view databaseUrl, std::string_view path, std::string_view key);
// url + "?auth=" + the percent-encoded credential; url alone when it is empty.
std::string withAuthParameter(std::string_view url, std::string_view auth);

// The job log: every record is journaled durably (SQLite) under a new push
// id, then delivered with a PUT to database address + path + key + ".json",
// so a retry rewrites the same child and a record lands exactly once. A
// record the database did not take stays queued and is delivered, oldest
// first, before the next push; delivery stops at the first failure, except
// for a record the database refused on its own content. Without a database address the journal is
// the log.
class JobLog {
  public:
    struct Options {
        std::filesystem::path journalFile;
        std::string databaseUrl;   // empty: journal only
        std::string databaseAuth;  // sent as the "auth" query parameter when set
    };
    JobLog(Options options, std::unique_ptr<RecordTransport> transport);
    ~JobLog();
    JobLog(const JobLog&) = delete;
    JobLog& operator=(const JobLog&) = delete;

    // Throws only when the journal cannot be written.
    PushOutcome push(const std::string& path, const nlohmann::json& record);
    // Delivers queued records, oldest first; stops at the first failure
    // other than a refused record.
    // Returns how many were delivered. Never throws.
    std::size_t deliverPending();
    // The latest count entries in the order they were journaled.
    std::vector<JournalEntry> latest(std::size_t count, bool pendingOnly) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The libcurl transport: HTTPS with the certificate verified, connect and
// total time-outs. Plain http only to this computer (127.0.0.1, ::1,
// localhost), past any proxy; any other address is refused unsent.
std::unique_ptr<RecordTransport> makeCurlTransport();

// The job log as configured by the settings, its journal in the data folder.
// With deliverQueued, records left queued by an earlier run are delivered
// now (start-up).
std::unique_ptr<JobLog> openJobLog(const Settings& settings, bool deliverQueued = true);

}  // namespace ratedesk
