#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/jobs/Settings.h"

namespace ratedesk {

// Sends one record to the database: PUT of body to url. Throws on a network
// failure or a reply that is not 2xx.
class RecordTransport {
public:
    virtual ~RecordTransport() = default;
    virtual void put(const std::string& url, const std::string& body) = 0;
};

struct JournalEntry {
    std::int64_t id = 0;
    std::string path;  // record path, ending in "/"
    std::string key;   // push id, the record's child key
    nlohmann::json record;
    bool delivered = false;
};

struct PushOutcome {
    std::string key;
    bool delivered = false;  // false: queued for a later delivery
};

// The job log: every record is journaled durably (SQLite) under a new push
// id, then delivered with a PUT to database address + path + key + ".json".
// A record the database did not take stays queued and is delivered, oldest
// first, before the next push. Without a database address the journal is the
// log.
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
    // Delivers queued records, oldest first; stops at the first refusal.
    // Returns how many were delivered.
    std::size_t deliverPending();
    std::vector<JournalEntry> latest(std::size_t count, bool pendingOnly) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The libcurl transport: HTTPS with the certificate verified, connect and
// total time-outs.
std::unique_ptr<RecordTransport> makeCurlTransport();

// The job log as configured by the settings.
std::unique_ptr<JobLog> openJobLog(const Settings& settings);

}  // namespace ratedesk
