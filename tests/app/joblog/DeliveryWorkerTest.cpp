// The job log's background delivery and its journal, against the loopback
// stand-in of the database.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>

#include "app/joblog/JobLog.h"
#include "app/joblog/Journal.h"
#include "app/joblog/Timestamp.h"
#include "tests/support/DatabaseStandIn.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFolder.h"

namespace ratedesk {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using test::LoopbackServer;

using test::putRequests;
using test::setMode;

std::vector<std::string> putPaths(const LoopbackServer& server) {
    std::vector<std::string> paths;
    for (const json& r : putRequests(server)) paths.push_back(r["path"]);
    return paths;
}

std::size_t putCount(const LoopbackServer& server) { return putRequests(server).size(); }

// Polls until the stand-in has seen at least n writes (it tells, no clock does).
void waitForPuts(const LoopbackServer& server, std::size_t n) {
    for (int i = 0; i < 2000 && putCount(server) < n; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_GE(putCount(server), n) << "the worker never sent";
}

const std::string path = "Job_Details/Excel_Automation/Hyundai/0xabcd/";

class DeliveryWorker : public testing::Test {
  protected:
    std::unique_ptr<JobLog> openLog(const std::string& url, bool background = true,
                                    std::chrono::milliseconds requestTimeout = 15s) {
        JobLog::Options options{.journalFile = dir / "journal.sqlite",
                                .databaseUrl = url,
                                .databaseAuth = {},
                                .deliverInBackground = background};
        options.firstRetry = 50ms;
        options.longestRetry = 200ms;
        options.shutdownGrace = 300ms;
        options.requestTimeout = requestTimeout;
        options.longestRequestTimeout = 8 * requestTimeout;
        return std::make_unique<JobLog>(std::move(options), makeCurlTransport());
    }
    // Records an earlier run left queued, so that the worker's first round
    // finds them all.
    std::vector<PushOutcome> leftQueued(const std::string& url, int count) {
        const auto earlier = openLog(url, false);
        std::vector<PushOutcome> pushed;
        for (int i = 0; i < count; ++i) pushed.push_back(earlier->push(path, json{{"n", i}}));
        return pushed;
    }
    json stored(const LoopbackServer& server) {
        return test::tree(server, "Job_Details/Excel_Automation/Hyundai/0xabcd");
    }

    test::TempFolder folder;
    const std::filesystem::path& dir = folder.path();
};

TEST_F(DeliveryWorker, DeliversInTheBackgroundOnceTheDatabaseIsBack) {
    LoopbackServer server("fake_rtdb.py");
    setMode(server, "refuse");
    const auto log = openLog(server.baseUrl());
    const PushOutcome first = log->push(path, json{{"n", 1}});
    waitForPuts(server, 1);
    const PushOutcome second = log->push(path, json{{"n", 2}});
    setMode(server, "normal");

    EXPECT_EQ(log->waitForDelivery(second.id, 30s)->state, DeliveryState::Delivered);
    EXPECT_EQ(log->entry(first.id)->state, DeliveryState::Delivered);
    EXPECT_EQ(stored(server), (json{{first.key, {{"n", 1}}}, {second.key, {{"n", 2}}}}));
}

// The database accepts the connection and never answers: pushing returns at
// once, and the record lands exactly once when the database answers again.
TEST_F(DeliveryWorker, AHangingDatabaseDoesNotHoldUpThePush) {
    LoopbackServer server("fake_rtdb.py");
    setMode(server, "hang");
    const auto log = openLog(server.baseUrl());
    const PushOutcome pushed = log->push(path, json{{"n", 1}});
    EXPECT_EQ(pushed.state, DeliveryState::Pending);
    waitForPuts(server, 1);
    EXPECT_EQ(log->entry(pushed.id)->state, DeliveryState::Pending);
    const PushOutcome next = log->push(path, json{{"n", 2}});  // while the first hangs

    setMode(server, "normal");
    EXPECT_EQ(log->waitForDelivery(next.id, 30s)->state, DeliveryState::Delivered);
    EXPECT_EQ(stored(server), (json{{pushed.key, {{"n", 1}}}, {next.key, {{"n", 2}}}}));
}

// Ending the program while a delivery hangs: the log lets go within its
// grace, the record stays queued, and the next start delivers it once.
TEST_F(DeliveryWorker, RecordsInFlightAtExitAreNeitherLostNorDoubled) {
    LoopbackServer server("fake_rtdb.py");
    setMode(server, "hang");
    std::int64_t id = 0;
    std::string key;
    {
        const auto log = openLog(server.baseUrl());
        const PushOutcome pushed = log->push(path, json{{"n", 1}});
        id = pushed.id;
        key = pushed.key;
        waitForPuts(server, 1);
    }  // destroyed mid-request
    setMode(server, "normal");
    const auto restarted = openLog(server.baseUrl(), false);
    EXPECT_EQ(restarted->entry(id)->state, DeliveryState::Pending);
    EXPECT_EQ(restarted->deliverPending(), 1u);
    EXPECT_EQ(stored(server), (json{{key, {{"n", 1}}}}));
    EXPECT_EQ(restarted->deliverPending(), 0u);
}

// The database answers each write only after longer than a request waits.
// Every record is tried before any is tried again, and the growing time-out
// waits the database out: each lands, once.
TEST_F(DeliveryWorker, ASlowDatabaseIsWaitedOutWithoutHoldingBackTheOthers) {
    LoopbackServer server("fake_rtdb.py");
    test::setSlow(server, 0.5);
    const std::vector<PushOutcome> queued = leftQueued(server.baseUrl(), 3);
    const auto log = openLog(server.baseUrl(), true, 200ms);
    for (const PushOutcome& record : queued)
        EXPECT_EQ(log->waitForDelivery(record.id, 60s)->state, DeliveryState::Delivered);

    const std::vector<std::string> puts = putPaths(server);
    ASSERT_GE(puts.size(), 6u) << "the first time-outs did not count";
    for (std::size_t i = 0; i < queued.size(); ++i)
        EXPECT_EQ(puts[i], "/" + path + queued[i].key + ".json") << "attempt " << i;
    json expected = json::object();
    for (int i = 0; i < 3; ++i) expected[queued[i].key] = {{"n", i}};
    EXPECT_EQ(stored(server), expected);
}

// Each failed round makes one attempt and waits twice as long as the one
// before, but never longer than the longest retry (50, 100, 200, 200 ms).
TEST_F(DeliveryWorker, TheBackOffDoublesUpToItsCap) {
    LoopbackServer server("fake_rtdb.py");
    setMode(server, "refuse");
    const std::vector<PushOutcome> queued = leftQueued(server.baseUrl(), 1);
    const auto log = openLog(server.baseUrl());
    int seen = 0;
    // Its own deadline, well inside ctest's: six rounds take about a second.
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (seen < 6) {
        ASSERT_LT(std::chrono::steady_clock::now(), until)
            << "only " << seen << " failed rounds were seen";
        const DeliveryStatus status = log->status();
        if (status.failedRounds == 0) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        seen = status.failedRounds;
        const auto expected = std::min(50ms * (1 << std::min(seen - 1, 8)), 200ms);
        ASSERT_EQ(status.retryWait, expected) << "after " << seen << " failed rounds";
        ASSERT_GE(putCount(server), static_cast<std::size_t>(seen));
        EXPECT_EQ(status.waiting, 1u);
        EXPECT_EQ(status.cause, "HTTP 500");
    }
    setMode(server, "normal");
    EXPECT_EQ(log->waitForDelivery(queued[0].id, 30s)->state, DeliveryState::Delivered);
    // The record is marked delivered inside its round; the round's end, which
    // clears the count of failed rounds, follows a moment later.
    DeliveryStatus after = log->status();
    for (const auto until = std::chrono::steady_clock::now() + 30s;
         after.failedRounds != 0 && std::chrono::steady_clock::now() < until; after = log->status())
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(after.failedRounds, 0);
    EXPECT_EQ(after.waiting, 0u);
}

// A transport whose every request the test answers itself, one at a time:
// while a request waits for its answer, the worker's status stands still,
// so the test reads it between rounds without a clock.
class HeldTransport final : public RecordTransport {
  public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        int arrived = 0;   // requests made
        int answered = 0;  // requests the test has answered (with HTTP 503)
        bool cancelled = false;
    };
    explicit HeldTransport(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    void put(const std::string& url, std::string_view, const std::string&,
             std::chrono::milliseconds) override {
        std::unique_lock lock(shared_->mutex);
        const int mine = ++shared_->arrived;
        shared_->changed.notify_all();
        shared_->changed.wait(lock,
                              [&] { return shared_->answered >= mine || shared_->cancelled; });
        throw DeliveryFailed(DeliveryFault::HttpStatus, url, "HTTP 503");
    }
    void cancel() override {
        const std::lock_guard lock(shared_->mutex);
        shared_->cancelled = true;
        shared_->changed.notify_all();
    }

  private:
    std::shared_ptr<Shared> shared_;
};

// A new record after an outage is tried at once, and the back-off starts
// again from its first wait instead of going on from the longest.
TEST_F(DeliveryWorker, ANewRecordRestartsTheBackOff) {
    const std::vector<PushOutcome> queued = leftQueued("https://db.example", 1);
    auto shared = std::make_shared<HeldTransport::Shared>();
    JobLog::Options options{.journalFile = dir / "journal.sqlite",
                            .databaseUrl = "https://db.example",
                            .databaseAuth = {},
                            .deliverInBackground = true};
    options.firstRetry = 1ms;
    options.longestRetry = 4ms;
    options.shutdownGrace = 300ms;
    JobLog log(std::move(options), std::make_unique<HeldTransport>(shared));
    // Waits for request n to arrive; the rounds before it are over then.
    const auto request = [&](int n) {
        std::unique_lock lock(shared->mutex);
        ASSERT_TRUE(shared->changed.wait_for(lock, 60s, [&] { return shared->arrived >= n; }))
            << "request " << n << " never came";
    };
    const auto answer = [&](int n) {
        const std::lock_guard lock(shared->mutex);
        shared->answered = n;
        shared->changed.notify_all();
    };
    // Rounds fail while the record waits: 1, 2, 4, 4 ms.
    const std::chrono::milliseconds waits[] = {1ms, 2ms, 4ms, 4ms};
    for (int n = 1; n <= 4; ++n) {
        answer(n);
        request(n + 1);
        EXPECT_EQ(log.status().retryWait, waits[n - 1]) << "after round " << n;
    }
    // A record pushed during round 5; the round after it is a new record's.
    log.push(path, json{{"n", "new"}});
    answer(5);
    request(6);
    EXPECT_EQ(log.status().retryWait, 4ms);
    answer(6);
    request(7);
    const DeliveryStatus restarted = log.status();
    EXPECT_EQ(restarted.retryWait, 1ms) << "the back-off did not start again";
    EXPECT_EQ(restarted.failedRounds, 6);
    EXPECT_EQ(restarted.waiting, 2u);
    EXPECT_EQ(log.entry(queued[0].id)->state, DeliveryState::Pending);
}

TEST_F(DeliveryWorker, WithoutADatabaseNothingWaits) {
    const auto log = openLog("");
    const PushOutcome pushed = log->push(path, json{{"n", 1}});
    EXPECT_EQ(pushed.state, DeliveryState::Local);
    EXPECT_EQ(log->waitForDelivery(pushed.id, 30s)->state, DeliveryState::Local);
}

// Two processes share one journal: a record one of them holds a lease on is
// not the other's to send, until the lease is given up or runs out.
TEST_F(DeliveryWorker, ALeasedRecordIsLeftToItsHolder) {
    LoopbackServer server("fake_rtdb.py");
    const auto log = openLog(server.baseUrl(), false);
    const PushOutcome held = log->push(path, json{{"n", 1}});
    Journal other(dir / "journal.sqlite");
    ASSERT_TRUE(other.claim(held.id, 60s));
    EXPECT_FALSE(other.claim(held.id, 60s));

    EXPECT_EQ(log->deliverPending(), 0u);
    EXPECT_EQ(putCount(server), 0u);
    EXPECT_EQ(log->status().waiting, 1u);

    other.release(held.id);
    EXPECT_EQ(log->deliverPending(), 1u);
    EXPECT_FALSE(other.claim(held.id, 60s)) << "a delivered record cannot be claimed";

    // A holder that died: its lease runs out and the record goes again.
    const PushOutcome orphan = log->push(path, json{{"n", 2}});
    ASSERT_TRUE(other.claim(orphan.id, 1ms));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(log->deliverPending(), 1u);
    EXPECT_EQ(putCount(server), 2u);
}

// Another process holds the journal's write lock for a while: opening and
// journaling wait for it instead of failing or falling back to memory.
TEST_F(DeliveryWorker, ALockOnTheJournalIsWaitedFor) {
    { openLog("", false)->push(path, json{{"n", 0}}); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "journal.sqlite").string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread holder([other] {
        std::this_thread::sleep_for(300ms);
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    const auto log = openLog("", false);
    EXPECT_TRUE(log->journalProblem().empty()) << log->journalProblem();
    EXPECT_NO_THROW(log->push(path, json{{"n", 1}}));
    holder.join();
    sqlite3_close(other);
    EXPECT_EQ(log->latest(10, JournalFilter::All).size(), 2u);
}

TEST(JournalHistory, PruningDropsOnlyOldDeliveredRecords) {
    const test::TempFolder folder;
    const auto dir = folder.path() / "history";
    const auto file = dir / "journal.sqlite";
    const std::string old = timestampText(std::chrono::system_clock::now() - 24h * 40);
    {
        Journal journal(file);
        const auto delivered =
            journal.append(path, "k-old-delivered", "{}", old, DeliveryState::Pending);
        journal.markDelivered(delivered);
        journal.append(path, "k-old-pending", "{}", old, DeliveryState::Pending);
        journal.append(path, "k-old-local", "{}", old, DeliveryState::Local);
        const auto refused =
            journal.append(path, "k-old-refused", "{}", old, DeliveryState::Pending);
        journal.markRefused(refused, "HTTP 400");
    }
    JobLog::Options options{.journalFile = file, .databaseUrl = {}, .databaseAuth = {}};
    options.historyDays = 30;
    JobLog log(std::move(options), nullptr);
    log.push(path, json{{"n", "new"}});

    std::vector<std::string> keys;
    for (const JournalEntry& e : log.latest(10, JournalFilter::All)) keys.push_back(e.key);
    EXPECT_EQ(keys.size(), 4u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "k-old-delivered"), 0);
    EXPECT_EQ(keys[0], "k-old-pending");
}

// A history longer than the clock can count back (the settings refuse it;
// the log holds it to the longest history) prunes nothing and does not
// overflow.
TEST(JournalHistory, TheLongestHistoryKeepsOldRecords) {
    const test::TempFolder folder;
    const auto file = folder.path() / "history" / "journal.sqlite";
    {
        Journal journal(file);
        const std::string old = timestampText(std::chrono::system_clock::now() - 24h * 400);
        journal.markDelivered(journal.append(path, "k-old", "{}", old, DeliveryState::Pending));
    }
    for (const int days : {longestHistoryDays, std::numeric_limits<int>::max()}) {
        JobLog::Options options{.journalFile = file, .databaseUrl = {}, .databaseAuth = {}};
        options.historyDays = days;
        JobLog log(std::move(options), nullptr);
        log.push(path, json{{"n", days}});
        const auto all = log.latest(10, JournalFilter::All);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.front().key, "k-old") << days;
    }
}

TEST(JournalFile, IsWrittenWithFullSynchronousCommits) {
    const test::TempFolder folder;
    const auto dir = folder.path() / "sync";
    const Journal journal(dir / "journal.sqlite");
    EXPECT_EQ(journal.synchronousMode(), 2);  // FULL
}

TEST(JournalFile, ADamagedFileIsMovedAsideAndANewOneStarted) {
    const test::TempFolder folder;
    const std::filesystem::path& dir = folder.path();
    const std::string garbage(8192, 'x');
    std::ofstream(dir / "journal.sqlite", std::ios::binary) << garbage;

    JobLog log(
        JobLog::Options{
            .journalFile = dir / "journal.sqlite", .databaseUrl = {}, .databaseAuth = {}},
        nullptr);
    EXPECT_TRUE(log.journalProblem().empty()) << log.journalProblem();
    EXPECT_NE(log.journalNotice().find("damaged"), std::string::npos) << log.journalNotice();
    log.push(path, json{{"n", 1}});
    EXPECT_EQ(log.latest(10, JournalFilter::All).size(), 1u);

    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("journal.sqlite.damaged-"))
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream kept(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), garbage);
}

// A data folder that cannot be made (here: a file stands where it should
// be) leaves the log working from memory, and says why.
TEST(JournalFile, AJournalThatCannotBeKeptStillTakesRecords) {
    const test::TempFolder folder;
    const std::filesystem::path& dir = folder.path();
    std::ofstream(dir / "blocked") << "a file, not a folder";

    JobLog log(JobLog::Options{.journalFile = dir / "blocked" / "journal.sqlite",
                               .databaseUrl = {},
                               .databaseAuth = {}},
               nullptr);
    EXPECT_NE(log.journalProblem().find("cannot be kept"), std::string::npos)
        << log.journalProblem();
    EXPECT_NE(log.journalProblem().find("blocked"), std::string::npos) << log.journalProblem();
    const PushOutcome pushed = log.push(path, json{{"n", 1}});
    EXPECT_EQ(log.entry(pushed.id)->record, (json{{"n", 1}}));
}

}  // namespace
}  // namespace ratedesk
