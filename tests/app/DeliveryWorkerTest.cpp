// The job log's background delivery and its journal, against the loopback
// stand-in of the database.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/jobs/JobLog.h"
#include "app/jobs/Journal.h"
#include "app/jobs/Timestamp.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Processes.h"

namespace ratedesk {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using test::LoopbackServer;

// Curl may hand over a reply in several pieces, so each is appended. Returning any other number
// than the bytes received would make curl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

json call(const std::string& method, const std::string& url, const std::string& body = "") {
    // The smart pointer frees the handle on the throwing paths as well.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    std::string reply;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
    // Curl keeps only the pointer to the body, which is valid because the caller's string outlives
    // the request.
    if (!body.empty()) curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 10L);
    if (curl_easy_perform(curl.get()) != CURLE_OK) throw std::runtime_error("request to " + url);
    return json::parse(reply);
}

void setMode(const LoopbackServer& server, const std::string& mode) {
    call("PUT", server.baseUrl() + "/.control.json", json{{"mode", mode}, {"status", 500}}.dump());
}

std::size_t putCount(const LoopbackServer& server) {
    std::size_t puts = 0;
    for (const json& r : call("GET", server.baseUrl() + "/.requests.json"))
        if (r["method"] == "PUT") ++puts;
    return puts;
}

// Polls until the stand-in has seen at least n writes (it tells, no clock does).
void waitForPuts(const LoopbackServer& server, std::size_t n) {
    // Up to 2000 pauses of 10 ms, so a worker that never sends fails the test after some 20
    // seconds plus the time of the requests.
    for (int i = 0; i < 2000 && putCount(server) < n; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_GE(putCount(server), n) << "the worker never sent";
}

// The records' parent node. The fixture's stored() reads the same node by its own spelling, so the
// two must change together.
const std::string path = "Job_Details/Excel_Automation/Hyundai/0xabcd/";

// Gives each test a folder of its own for the journal and opens job logs on it. Each openLog uses
// the same journal file, so a second log in one test sees what the first one left behind.
class DeliveryWorker : public testing::Test {
  protected:
    // Test name and process id keep parallel runs apart. The folder is emptied first because a
    // leftover journal would bring its old records into the test.
    void SetUp() override {
        dir = std::filesystem::path(testing::TempDir()) /
              ("worker-" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(ratedesk::test::processId()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::unique_ptr<JobLog> openLog(const std::string& url, bool background = true) {
        JobLog::Options options{.journalFile = dir / "journal.sqlite",
                                .databaseUrl = url,
                                .databaseAuth = {},
                                .deliverInBackground = background};
        options.firstRetry = 50ms;
        options.longestRetry = 200ms;
        options.shutdownGrace = 300ms;
        return std::make_unique<JobLog>(std::move(options), makeCurlTransport());
    }
    // The whole node as the database holds it, so comparing it also reveals records that are
    // doubled or stored under another key.
    json stored(const LoopbackServer& server) {
        return call("GET", server.baseUrl() + "/Job_Details/Excel_Automation/Hyundai/0xabcd.json");
    }

    std::filesystem::path dir;
};

// The first record is pushed while the database refuses, the second after at least one failed
// attempt; both must arrive without a further push once the mode is normal.
TEST_F(DeliveryWorker, DeliversInTheBackgroundOnceTheDatabaseIsBack) {
    LoopbackServer server("fake_rtdb.py");
    setMode(server, "refuse");
    const auto log = openLog(server.baseUrl());
    const PushOutcome first = log->push(path, json{{"n", 1}});
    waitForPuts(server, 1);
    const PushOutcome second = log->push(path, json{{"n", 2}});
    setMode(server, "normal");

    EXPECT_EQ(log->waitForDelivery(second.id, 30s)->state, DeliveryState::Delivered);
    // Read without a wait of its own: the first record must already be delivered when the second
    // one is, so this also checks the order of delivery.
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
    // The first record was sent at least once before the database recovered, yet the node must
    // hold it a single time, under the key that push returned.
    EXPECT_EQ(stored(server), (json{{pushed.key, {{"n", 1}}}, {next.key, {{"n", 2}}}}));
}

// Ending the program while a delivery hangs: the log lets go within its
// grace, the record stays queued, and the next start delivers it once.
TEST_F(DeliveryWorker, RecordsInFlightAtExitAreNeitherLostNorDoubled) {
    LoopbackServer server("fake_rtdb.py");
    setMode(server, "hang");
    // Id and key are kept outside the block, since they must outlive the first log to find the
    // record again through the second.
    std::int64_t id = 0;
    std::string key;
    {
        const auto log = openLog(server.baseUrl());
        const PushOutcome pushed = log->push(path, json{{"n", 1}});
        id = pushed.id;
        key = pushed.key;
        // Without this wait the log could be destroyed before its request started, and the test
        // would miss the case it is for.
        waitForPuts(server, 1);
    }  // destroyed mid-request
    setMode(server, "normal");
    // Background delivery is off, so the record cannot leave the queue before its Pending state is
    // checked, and deliverPending has exactly one record to count.
    const auto restarted = openLog(server.baseUrl(), false);
    EXPECT_EQ(restarted->entry(id)->state, DeliveryState::Pending);
    EXPECT_EQ(restarted->deliverPending(), 1u);
    EXPECT_EQ(stored(server), (json{{key, {{"n", 1}}}}));
    // A second pass finds nothing left to send.
    EXPECT_EQ(restarted->deliverPending(), 0u);
}

// The record is Local right after the push and must still be Local when the wait returns.
TEST_F(DeliveryWorker, WithoutADatabaseNothingWaits) {
    const auto log = openLog("");
    const PushOutcome pushed = log->push(path, json{{"n", 1}});
    EXPECT_EQ(pushed.state, DeliveryState::Local);
    EXPECT_EQ(log->waitForDelivery(pushed.id, 30s)->state, DeliveryState::Local);
}

// Puts four records of the same age into a journal, delivered, pending, local and refused, then
// opens a JobLog with a shorter history on the same file. Only the delivered one may vanish; the
// others never reached the database, so the journal is where they remain.
TEST(JournalHistory, PruningDropsOnlyOldDeliveredRecords) {
    const auto dir = std::filesystem::path(testing::TempDir()) /
                     ("history-" + std::to_string(ratedesk::test::processId()));
    std::filesystem::remove_all(dir);
    const auto file = dir / "journal.sqlite";
    // 40 days lies beyond the 30 days of history set below.
    const std::string old = timestampText(std::chrono::system_clock::now() - 24h * 40);
    {
        // The block closes this journal before the JobLog opens the same file.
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
    // Four old records less the delivered one, plus the new one, make 4.
    EXPECT_EQ(keys.size(), 4u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "k-old-delivered"), 0);
    // The old pending record is expected first, ahead of the one just pushed.
    EXPECT_EQ(keys[0], "k-old-pending");
    std::filesystem::remove_all(dir);
}

TEST(JournalFile, IsWrittenWithFullSynchronousCommits) {
    const auto dir = std::filesystem::path(testing::TempDir()) /
                     ("sync-" + std::to_string(ratedesk::test::processId()));
    std::filesystem::remove_all(dir);
    const Journal journal(dir / "journal.sqlite");
    // SQLite then syncs to disk at the critical moments of each commit; under a lower setting a
    // power cut could cost records already committed.
    EXPECT_EQ(journal.synchronousMode(), 2);  // FULL
    std::filesystem::remove_all(dir);
}

TEST(JournalFile, ADamagedFileIsMovedAsideAndANewOneStarted) {
    const auto dir = std::filesystem::path(testing::TempDir()) /
                     ("damaged-" + std::to_string(ratedesk::test::processId()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // 8192 bytes of x lack the header that an SQLite file begins with, so the file cannot be
    // opened as a database.
    const std::string garbage(8192, 'x');
    std::ofstream(dir / "journal.sqlite", std::ios::binary) << garbage;

    JobLog log(
        JobLog::Options{
            .journalFile = dir / "journal.sqlite", .databaseUrl = {}, .databaseAuth = {}},
        nullptr);
    // Starting afresh counts as a notice, not as a problem: the journal works again, but the user
    // is told of the damaged file.
    EXPECT_TRUE(log.journalProblem().empty()) << log.journalProblem();
    EXPECT_NE(log.journalNotice().find("damaged"), std::string::npos) << log.journalNotice();
    log.push(path, json{{"n", 1}});
    EXPECT_EQ(log.latest(10, JournalFilter::All).size(), 1u);

    std::vector<std::filesystem::path> aside;
    // Only the prefix of the new name is fixed, so the folder is searched for it.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("journal.sqlite.damaged-"))
            aside.push_back(entry.path());
    // Fatal on purpose, as aside[0] is read next.
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream kept(aside[0], std::ios::binary);
    // The old file must survive byte for byte.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), garbage);
    std::filesystem::remove_all(dir);
}

// A data folder that cannot be made (here: a file stands where it should
// be) leaves the log working from memory, and says why.
TEST(JournalFile, AJournalThatCannotBeKeptStillTakesRecords) {
    const auto dir = std::filesystem::path(testing::TempDir()) /
                     ("unkept-" + std::to_string(ratedesk::test::processId()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "blocked") << "a file, not a folder";

    // A regular file cannot have children, so creating the folder fails whatever rights the test
    // runs with.
    JobLog log(JobLog::Options{.journalFile = dir / "blocked" / "journal.sqlite",
                               .databaseUrl = {},
                               .databaseAuth = {}},
               nullptr);
    EXPECT_NE(log.journalProblem().find("cannot be kept"), std::string::npos)
        << log.journalProblem();
    // The message must name the path, so that the user can find what stands in the way.
    EXPECT_NE(log.journalProblem().find("blocked"), std::string::npos) << log.journalProblem();
    const PushOutcome pushed = log.push(path, json{{"n", 1}});
    // The record is read back through the log itself, since no journal file exists to hold it.
    EXPECT_EQ(log.entry(pushed.id)->record, (json{{"n", 1}}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ratedesk
