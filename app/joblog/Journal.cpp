#include "app/joblog/Journal.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>
#include <utility>

#include "app/joblog/Timestamp.h"
#include "workbook/Files.h"

namespace ratedesk {

namespace {

#ifdef _WIN32
// SQLite's Windows file system for paths past MAX_PATH (the "\\?\" form
// that systemPath gives); its default one takes 260 characters at most.
constexpr const char* kFileSystem = "win32-longpath";
#else
constexpr const char* kFileSystem = nullptr;
#endif

// Finalizes on every way out, exceptions included. sqlite3_close() refuses to close a connection
// that still has open statements, so none may outlive the Journal.
struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

std::string_view stateColumn(DeliveryState state) { return deliveryStateName(state); }

// Text it does not know reads as Pending. The SQL below spells the same state names as literals,
// so a renamed state must change there too.
DeliveryState stateFromColumn(std::string_view text) {
    if (text == "delivered") return DeliveryState::Delivered;
    if (text == "local") return DeliveryState::Local;
    if (text == "refused") return DeliveryState::Refused;
    return DeliveryState::Pending;
}

// A journal of an earlier version, opened without changing it, has no history
// (the columns otherwise: Journal::columns_).
constexpr const char* kColumnsWithoutHistory =
    "id, path, key, body, created, state, last_error, '' AS history";

// Gives only a file name, which the caller joins to the folder. Colons are replaced because
// Windows does not allow them in file names.
std::string damagedName(const std::filesystem::path& file) {
    std::string stamp = timestampText(std::chrono::system_clock::now());
    for (char& c : stamp)
        if (c == ' ' || c == ':') c = '-';
    return file.filename().string() + ".damaged-" + stamp;
}

// Extended codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xFF is 5, SQLITE_BUSY.
bool isBusy(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Wall-clock time, not steady_clock, because lease ends are stored in the file and compared by
// other processes and after restarts.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Copies the text, since SQLite's pointer is good only until the statement is stepped or
// finalized. NULL becomes an empty string.
std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = sqlite3_column_text(statement, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

}  // namespace

// The lock waits: one attempt waits up to waits.attempt inside SQLite (its
// busy handler, below), and a whole transaction is begun again until the
// file has been busy for waits.span. Both wait on a condition, so that
// interruptBy() can end them.
struct Journal::Waiting {
    using Clock = std::chrono::steady_clock;

    explicit Waiting(JournalLockWaits w) : waits(w) {}

    // Waits up to pause; false once the waits are over.
    bool pause(std::chrono::milliseconds pause) {
        std::unique_lock lock(mutex);
        const auto until = std::min(Clock::now() + pause, end);
        woken.wait_until(lock, until, [&] { return end <= Clock::now(); });
        return Clock::now() < end;
    }
    bool isInterrupted() {
        const std::lock_guard lock(mutex);
        return end <= Clock::now();
    }
    void interruptBy(Clock::time_point by) {
        {
            const std::lock_guard lock(mutex);
            end = std::min(end, by);
        }
        woken.notify_all();
    }

    // SQLite's busy handler: non-zero to try the lock again.
    static int busy(void* self, int count) {
        auto& waiting = *static_cast<Waiting*>(self);
        const auto now = std::chrono::steady_clock::now();
        if (count == 0) waiting.attemptStart = now;
        if (now - waiting.attemptStart >= waiting.waits.attempt) return 0;
        // Short at first, as SQLite's own waits are, then every 50 ms.
        static constexpr int steps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50};
        const int step =
            steps[std::min<std::size_t>(static_cast<std::size_t>(count), std::size(steps) - 1)];
        return waiting.pause(std::chrono::milliseconds(step)) ? 1 : 0;
    }

    JournalLockWaits waits;
    std::chrono::steady_clock::time_point attemptStart;  // of the busy handler's attempt
    std::mutex mutex;
    std::condition_variable woken;
    Clock::time_point end = Clock::time_point::max();  // no lock is waited for from then on
};

class JournalAccess {
  public:
    JournalAccess(sqlite3* db, const std::filesystem::path& file, Journal::Waiting& waiting)
        : db_(db), file_(file), waiting_(waiting) {}

    // Call it straight after the failing SQLite call: message and code are the connection's latest
    // and the next call replaces them. The code travels in the exception, where transaction() and
    // the constructor use it to choose between trying again, moving the file aside and giving up.
    [[noreturn]] void fail(std::string_view what) const {
        throw JournalError(
            "job journal " + file_.string() + ": " + std::string(what) + ": " + sqlite3_errmsg(db_),
            sqlite3_extended_errcode(db_));
    }
    void exec(const char* sql) const {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }
    Statement prepare(const char* sql) const {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr) != SQLITE_OK) fail("prepare");
        return Statement(raw);
    }
    void bind(sqlite3_stmt* s, int index, std::string_view text) const {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the text need not live until the
        // statement runs.
        if (sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK)
            fail("bind");
    }
    void bind(sqlite3_stmt* s, int index, std::int64_t value) const {
        if (sqlite3_bind_int64(s, index, value) != SQLITE_OK) fail("bind");
    }
    // For statements that return no rows. An UPDATE or DELETE that matches nothing also ends in
    // SQLITE_DONE, so a caller that cares must ask sqlite3_changes().
    void done(sqlite3_stmt* s) const {
        if (sqlite3_step(s) != SQLITE_DONE) fail("write");
    }
    std::int64_t count(sqlite3_stmt* s) const {
        if (sqlite3_step(s) != SQLITE_ROW) fail("read");
        return sqlite3_column_int64(s, 0);
    }

    // Runs work as one transaction (a write one takes the write lock at its
    // start, so two writers never deadlock halfway), begun again from the
    // start while another process holds the file.
    template <class Work>
    auto transaction(bool write, Work&& work) const {
        const auto giveUp = std::chrono::steady_clock::now() + waiting_.waits.span;
        std::minstd_rand jitter(static_cast<unsigned>(nowMs()));
        for (;;) {
            try {
                exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
                try {
                    auto result = work();
                    exec("COMMIT");
                    return result;
                } catch (...) {
                    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                    throw;
                }
            } catch (const JournalError& e) {
                if (!isBusy(e.sqliteCode())) throw;
                if (waiting_.isInterrupted()) throw interrupted();
                if (std::chrono::steady_clock::now() > giveUp) throw;
            }
            if (!waiting_.pause(std::chrono::milliseconds(1 + jitter() % 20))) throw interrupted();
        }
    }
    JournalError interrupted() const {
        return JournalError("job journal " + file_.string() +
                            ": the wait for another process's lock was given up: the job log "
                            "is shutting down");
    }
    std::vector<JournalEntry> entries(sqlite3_stmt* s) const {
        std::vector<JournalEntry> result;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            JournalEntry entry;
            entry.id = sqlite3_column_int64(s, 0);
            entry.path = columnText(s, 1);
            entry.key = columnText(s, 2);
            entry.record = nlohmann::json::parse(columnText(s, 3), nullptr, false);
            entry.created = columnText(s, 4);
            entry.state = stateFromColumn(columnText(s, 5));
            entry.lastError = columnText(s, 6);
            if (const std::string history = columnText(s, 7); !history.empty())
                entry.history = nlohmann::json::parse(history, nullptr, false);
            result.push_back(std::move(entry));
        }
        if (rc != SQLITE_DONE) fail("read");
        return result;
    }

  private:
    sqlite3* db_;
    const std::filesystem::path& file_;
    Journal::Waiting& waiting_;
};

void Journal::open(int flags) {
    const std::u8string name = workbook::systemPath(file_).u8string();
    const char* utf8 = file_.empty() ? ":memory:" : reinterpret_cast<const char*>(name.c_str());
    if (sqlite3_open_v2(utf8, &db_, flags | SQLITE_OPEN_FULLMUTEX, kFileSystem) != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw JournalError("job journal " + file_.string() + ": cannot open: " + why);
    }
    // The GUI and any number of command-line jobs may share the journal.
    sqlite3_busy_handler(db_, &Waiting::busy, waiting_.get());
}

void Journal::prepareSchema() {
    const JournalAccess access(db_, file_, *waiting_);
    access.exec("PRAGMA synchronous=FULL");
    access.transaction(true, [&] {
        access.exec(
            "CREATE TABLE IF NOT EXISTS journal ("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " path TEXT NOT NULL,"
            " key TEXT NOT NULL UNIQUE,"
            " body TEXT NOT NULL,"
            " created TEXT NOT NULL,"
            " state TEXT NOT NULL,"
            " attempts INTEGER NOT NULL DEFAULT 0,"
            " last_error TEXT NOT NULL DEFAULT '',"
            " lease_until INTEGER NOT NULL DEFAULT 0,"
            " history TEXT NOT NULL DEFAULT '')");
        // Journals of earlier versions have no lease, nor the history's own
        // details of a job (kept here only, never sent).
        for (const char* added :
             {"lease_until INTEGER NOT NULL DEFAULT 0", "history TEXT NOT NULL DEFAULT ''"}) {
            const std::string_view definition(added);
            const std::string name(definition.substr(0, definition.find(' ')));
            const Statement column = access.prepare(
                ("SELECT count(*) FROM pragma_table_info('journal') WHERE name = '" + name + "'")
                    .c_str());
            if (access.count(column.get()) == 0)
                access.exec((std::string("ALTER TABLE journal ADD COLUMN ") + added).c_str());
        }
        access.exec("CREATE INDEX IF NOT EXISTS journal_state ON journal(state, id)");
        // Reading the table proves the file is a whole database, not just a header.
        access.exec("SELECT count(*) FROM journal");
        return true;
    });
}

Journal::Journal(const std::filesystem::path& file, JournalLockWaits waits)
    : waiting_(std::make_unique<Waiting>(waits)), file_(file) {
    if (file.has_parent_path()) {
        std::error_code error;
        workbook::createFolders(file.parent_path(), error);
        if (error)
            throw JournalError("job journal " + file.string() +
                               ": cannot make its folder: " + error.message());
    }
    for (int attempt = 0;; ++attempt) {
        open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        try {
            prepareSchema();
            return;
        } catch (const JournalError& e) {
            const int code = e.sqliteCode() & 0xFF;
            sqlite3_close(db_);
            db_ = nullptr;
            if (attempt > 0 || (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)) throw;
        }
        // Kept for whoever wants to look at it; the log goes on in a new file.
        const auto aside = file_.parent_path() / damagedName(file_);
        std::error_code error;
        workbook::renameFile(file_, aside, error);
        if (error)
            throw JournalError("job journal " + file_.string() +
                               " is damaged and cannot be moved aside: " + error.message());
        movedAside_ = aside;
    }
}

Journal Journal::inMemory() {
    Journal journal;
    journal.waiting_ = std::make_unique<Waiting>(JournalLockWaits{});
    journal.open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY);
    journal.prepareSchema();
    return journal;
}

std::optional<Journal> Journal::openExisting(const std::filesystem::path& file, bool readOnly) {
    std::error_code error;
    if (!workbook::fileExists(file, error)) return std::nullopt;
    Journal journal;
    journal.waiting_ = std::make_unique<Waiting>(JournalLockWaits{});
    journal.file_ = file;
    journal.open(readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    const JournalAccess access(journal.db_, journal.file_, *journal.waiting_);
    access.transaction(false, [&] {
        access.exec("SELECT count(*) FROM journal");
        const Statement column = access.prepare(
            "SELECT count(*) FROM pragma_table_info('journal') WHERE name = 'history'");
        if (access.count(column.get()) == 0) journal.columns_ = kColumnsWithoutHistory;
        return true;
    });
    return journal;
}

Journal::Journal(Journal&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      waiting_(std::move(other.waiting_)),
      file_(std::move(other.file_)),
      movedAside_(std::move(other.movedAside_)),
      columns_(other.columns_) {}

Journal::~Journal() { sqlite3_close(db_); }

void Journal::interrupt(std::chrono::milliseconds after) {
    waiting_->interruptBy(std::chrono::steady_clock::now() + after);
}

std::int64_t Journal::append(const std::string& path, const std::string& key,
                             const std::string& body, const std::string& created,
                             DeliveryState state, const std::string& history) {
    const JournalAccess access(db_, file_, *waiting_);
    return access.transaction(true, [&] {
        const Statement s = access.prepare(
            "INSERT INTO journal (path, key, body, created, state, history) "
            "VALUES (?, ?, ?, ?, ?, ?)");
        access.bind(s.get(), 1, path);
        access.bind(s.get(), 2, key);
        access.bind(s.get(), 3, body);
        access.bind(s.get(), 4, created);
        access.bind(s.get(), 5, stateColumn(state));
        access.bind(s.get(), 6, history);
        access.done(s.get());
        return static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_));
    });
}

std::vector<JournalEntry> Journal::pending() const {
    const JournalAccess access(db_, file_, *waiting_);
    return access.transaction(false, [&] {
        const Statement s = access.prepare((std::string("SELECT ") + columns_ +
                                            " FROM journal WHERE state = 'pending'"
                                            " AND lease_until <= ? ORDER BY id")
                                               .c_str());
        access.bind(s.get(), 1, nowMs());
        return access.entries(s.get());
    });
}

bool Journal::claim(std::int64_t id, std::chrono::milliseconds lease) {
    const JournalAccess access(db_, file_, *waiting_);
    return access.transaction(true, [&] {
        const std::int64_t now = nowMs();
        const Statement s = access.prepare(
            "UPDATE journal SET lease_until = ?"
            " WHERE id = ? AND state = 'pending' AND lease_until <= ?");
        access.bind(s.get(), 1, now + static_cast<std::int64_t>(lease.count()));
        access.bind(s.get(), 2, id);
        access.bind(s.get(), 3, now);
        access.done(s.get());
        return sqlite3_changes(db_) == 1;
    });
}

void Journal::release(std::int64_t id) {
    const JournalAccess access(db_, file_, *waiting_);
    access.transaction(true, [&] {
        const Statement s = access.prepare("UPDATE journal SET lease_until = 0 WHERE id = ?");
        access.bind(s.get(), 1, id);
        access.done(s.get());
        return true;
    });
}

Journal::Counts Journal::counts() const {
    const JournalAccess access(db_, file_, *waiting_);
    return access.transaction(false, [&] {
        const Statement s = access.prepare(
            "SELECT"
            " coalesce(sum(state = 'pending'), 0),"
            " coalesce(sum(state = 'pending' AND lease_until > ?), 0),"
            " coalesce(sum(state = 'refused'), 0)"
            " FROM journal WHERE state IN ('pending', 'refused')");
        access.bind(s.get(), 1, nowMs());
        if (sqlite3_step(s.get()) != SQLITE_ROW) access.fail("read");
        return Counts{static_cast<std::size_t>(sqlite3_column_int64(s.get(), 0)),
                      static_cast<std::size_t>(sqlite3_column_int64(s.get(), 1)),
                      static_cast<std::size_t>(sqlite3_column_int64(s.get(), 2))};
    });
}

std::optional<JournalEntry> Journal::entry(std::int64_t id) const {
    const JournalAccess access(db_, file_, *waiting_);
    auto found = access.transaction(false, [&] {
        const Statement s = access.prepare(
            (std::string("SELECT ") + columns_ + " FROM journal WHERE id = ?").c_str());
        access.bind(s.get(), 1, id);
        return access.entries(s.get());
    });
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

std::optional<DeliveryState> Journal::stateOf(std::int64_t id) const {
    const auto found = entry(id);
    if (!found) return std::nullopt;
    return found->state;
}

namespace {

// One UPDATE of an entry by id, the last parameter.
void updateEntry(const JournalAccess& access, const char* sql, std::int64_t id,
                 const std::string* text = nullptr) {
    // With text, the statement's first parameter is the text and the second the id; without it the
    // id is the first. An unknown id changes nothing and is not reported.
    access.transaction(true, [&] {
        const Statement s = access.prepare(sql);
        int index = 1;
        if (text != nullptr) access.bind(s.get(), index++, *text);
        access.bind(s.get(), index, id);
        access.done(s.get());
        return true;
    });
}

}  // namespace

void Journal::markDelivered(std::int64_t id) {
    updateEntry(JournalAccess(db_, file_, *waiting_),
                "UPDATE journal SET state = 'delivered', attempts = attempts + 1, last_error = '',"
                " lease_until = 0 WHERE id = ?",
                id);
}

void Journal::markFailed(std::int64_t id, const std::string& error) {
    updateEntry(JournalAccess(db_, file_, *waiting_),
                "UPDATE journal SET attempts = attempts + 1, last_error = ?, lease_until = 0"
                " WHERE id = ?",
                id, &error);
}

void Journal::markRefused(std::int64_t id, const std::string& reason) {
    updateEntry(JournalAccess(db_, file_, *waiting_),
                "UPDATE journal SET state = 'refused', attempts = attempts + 1, last_error = ?,"
                " lease_until = 0 WHERE id = ?",
                id, &reason);
}

std::size_t Journal::requeueRefused() {
    const JournalAccess access(db_, file_, *waiting_);
    return access.transaction(true, [&] {
        access.exec("UPDATE journal SET state = 'pending' WHERE state = 'refused'");
        return static_cast<std::size_t>(sqlite3_changes(db_));
    });
}

std::size_t Journal::queueLocal() {
    const JournalAccess access(db_, file_, *waiting_);
    return access.transaction(true, [&] {
        access.exec("UPDATE journal SET state = 'pending' WHERE state = 'local'");
        return static_cast<std::size_t>(sqlite3_changes(db_));
    });
}

bool Journal::requeue(std::int64_t id) {
    const JournalAccess access(db_, file_, *waiting_);
    return access.transaction(true, [&] {
        const Statement s = access.prepare(
            "UPDATE journal SET state = 'pending' WHERE id = ? AND state = 'refused'");
        access.bind(s.get(), 1, id);
        access.done(s.get());
        return sqlite3_changes(db_) > 0;
    });
}

std::vector<JournalEntry> Journal::jobHistory(std::size_t count) const {
    const JournalAccess access(db_, file_, *waiting_);
    return access.transaction(false, [&] {
        const Statement s =
            access.prepare((std::string("SELECT ") + columns_ +
                            " FROM journal WHERE path NOT LIKE 'Login\\_Details/%' ESCAPE '\\'"
                            " ORDER BY id DESC LIMIT ?")
                               .c_str());
        access.bind(s.get(), 1, static_cast<std::int64_t>(count));
        return access.entries(s.get());
    });
}

std::size_t Journal::pruneDelivered(const std::string& createdBefore) {
    const JournalAccess access(db_, file_, *waiting_);
    return access.transaction(true, [&] {
        const Statement s =
            access.prepare("DELETE FROM journal WHERE state = 'delivered' AND created < ?");
        access.bind(s.get(), 1, createdBefore);
        access.done(s.get());
        return static_cast<std::size_t>(sqlite3_changes(db_));
    });
}

std::vector<JournalEntry> Journal::latest(std::size_t count, JournalFilter filter) const {
    const JournalAccess access(db_, file_, *waiting_);
    const std::string where =
        filter == JournalFilter::Queued ? " WHERE state IN ('pending', 'refused')" : "";
    return access.transaction(false, [&] {
        const Statement s =
            access.prepare((std::string("SELECT * FROM (SELECT ") + columns_ + " FROM journal" +
                            where + " ORDER BY id DESC LIMIT ?)" + " ORDER BY id")
                               .c_str());
        access.bind(s.get(), 1, static_cast<std::int64_t>(count));
        return access.entries(s.get());
    });
}

std::size_t Journal::count(JournalFilter filter) const {
    const JournalAccess access(db_, file_, *waiting_);
    const std::string where =
        filter == JournalFilter::Queued ? " WHERE state IN ('pending', 'refused')" : "";
    return access.transaction(false, [&] {
        const Statement s = access.prepare(("SELECT COUNT(*) FROM journal" + where).c_str());
        if (sqlite3_step(s.get()) != SQLITE_ROW) access.fail("SELECT COUNT(*)");
        return static_cast<std::size_t>(sqlite3_column_int64(s.get(), 0));
    });
}

int Journal::synchronousMode() const {
    const JournalAccess access(db_, file_, *waiting_);
    const Statement s = access.prepare("PRAGMA synchronous");
    if (sqlite3_step(s.get()) != SQLITE_ROW) access.fail("PRAGMA synchronous");
    return sqlite3_column_int(s.get(), 0);
}

}  // namespace ratedesk
