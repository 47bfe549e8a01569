// Delivery of journaled records to a loopback stand-in of the database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "app/joblog/JobLog.h"
#include "app/system/Settings.h"
#include "tests/support/DatabaseStandIn.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFolder.h"

namespace ratedesk {
namespace {

using nlohmann::json;
using test::LoopbackServer;
using namespace std::chrono_literals;

using test::putRequests;
using test::setMode;
using test::tree;

// Runs a JobLog with the curl transport against a loopback server and compares what the server
// received with what the journal says. push stores a record under a new key and returns;
// deliverPending then sends the queue oldest first and returns how many records got through. A
// failed record stays Pending and ends that pass, except that HTTP 400 marks it Refused and the
// pass goes on. Logs opened in the same test share one journal file, so a later log takes over the
// queue of an earlier one.
std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PushTest : public testing::Test {
  protected:
    std::unique_ptr<JobLog> openLog(const std::string& url, const std::string& auth = "",
                                    std::chrono::milliseconds requestTimeout = 15s) {
        // The journal's name is fixed, so a second openLog in the same test continues the same
        // queue, even with another address or credential.
        JobLog::Options options{dir / "journal.sqlite", url, auth};
        options.requestTimeout = requestTimeout;
        return std::make_unique<JobLog>(std::move(options), makeCurlTransport());
    }
    test::TempFolder folder;
    // Refers into folder, so folder has to stay declared before it: members are initialised in the
    // order of their declaration.
    const std::filesystem::path& dir = folder.path();
};

const std::string hyundaiPath = "Job_Details/Excel_Automation/Hyundai/0xabcd/";
const std::string loginPath = "Login_Details/0xabcd/";

TEST_F(PushTest, RecordsArriveUnderTheirPathsWithTheirBodies) {
    LoopbackServer server("fake_rtdb.py");
    // A trailing slash on the address must not double the slash.
    const auto log = openLog(server.baseUrl() + "/");
    const json login = {{"login_time", "2021-03-04 09:15:02"}, {"User", "desk@example.com"}};
    const json job = {
        {"HMM", {{"Status", "Success"}, {"Execution Time ", 1.5}, {"Number Of Lines", 3}}}};

    // The key and the id exist as soon as push returns, before any network traffic, which lets the
    // test predict the record's URL.
    const PushOutcome first = log->push(loginPath, login);
    const PushOutcome second = log->push(hyundaiPath, job);
    EXPECT_EQ(first.state, DeliveryState::Pending);
    EXPECT_TRUE(putRequests(server).empty()) << "push itself must not wait on the network";
    EXPECT_EQ(log->deliverPending(), 2u);
    EXPECT_EQ(log->entry(second.id)->state, DeliveryState::Delivered);

    // The tree below the machine's path is an object from record key to body, so this equality
    // also shows that nothing else was stored there.
    EXPECT_EQ(tree(server, "Login_Details/0xabcd"), (json{{first.key, login}}));
    EXPECT_EQ(tree(server, "Job_Details/Excel_Automation/Hyundai/0xabcd"),
              (json{{second.key, job}}));
    const json puts = putRequests(server);
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0]["path"], "/" + loginPath + first.key + ".json");
    EXPECT_TRUE(puts[0]["auth"].is_null());
    // With true as its second argument, latest leaves out delivered records, so an empty list
    // means that the queue is drained.
    EXPECT_TRUE(log->latest(10, true).empty());
}

// Server states in which a record does not get through, and how each ends.
struct Outage {
    const char* name;
    const char* mode;
    // 0 means that the server sends no HTTP status; PrintTo then leaves the status out.
    int status;
};

// Test output shows an outage by its name, not as bytes.
void PrintTo(const Outage& o, std::ostream* os) {
    *os << o.name << " (" << o.mode;
    if (o.status != 0) *os << ", HTTP " << o.status;
    *os << ")";
}

class OutageTest : public PushTest, public testing::WithParamInterface<Outage> {};

// Each outage makes one delivery fail and then ends. The key is fixed at push, so the retry is a
// PUT to the same URL. That matters for the lost reply: the server already holds the record, and
// the second PUT replaces it with the same body instead of adding a copy.
TEST_P(OutageTest, RecordStaysQueuedAndLandsExactlyOnceWhenTheServerIsBack) {
    LoopbackServer server("fake_rtdb.py");
    const auto log = openLog(server.baseUrl());
    setMode(server, GetParam().mode, GetParam().status);

    const json record = {{"Status", "Fail"}, {"End", "2021-03-04 09:15:02"}};
    const PushOutcome outcome = log->push(hyundaiPath, record);
    EXPECT_EQ(log->deliverPending(), 0u);
    const auto queued = log->latest(10, true);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].key, outcome.key);
    // The error text names the full record URL, so an entry can be traced to its place in the
    // database.
    EXPECT_NE(
        queued[0].lastError.find(server.baseUrl() + "/" + hyundaiPath + outcome.key + ".json"),
        std::string::npos)
        << queued[0].lastError;

    setMode(server, "normal");
    EXPECT_EQ(log->deliverPending(), 1u);
    EXPECT_EQ(tree(server, "Job_Details/Excel_Automation/Hyundai/0xabcd"),
              (json{{outcome.key, record}}));
    EXPECT_TRUE(log->latest(10, true).empty());
    // A delivered record must not be sent again. The two PUTs counted below are the failed attempt
    // and the successful one.
    EXPECT_EQ(log->deliverPending(), 0u);
    EXPECT_EQ(putRequests(server).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Outages, OutageTest,
                         testing::Values(Outage{"ServerError", "refuse", 500},
                                         Outage{"Unauthorized", "refuse", 401},
                                         Outage{"ReplyLostAfterStoring", "drop-after-store", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A record that did not get through says why, in the journal and in the
// log's status, in words a user can act on.
TEST_F(PushTest, AFailedDeliveryNamesItsCause) {
    LoopbackServer server("fake_rtdb.py");
    // Gives an address on which no server is started, for the refused connection.
    const test::ReservedPort nobody;
    // The same port addressed as https: the server speaks plain HTTP there, so the TLS handshake
    // fails before any request is made.
    const std::string https = "https://127.0.0.1:" + std::to_string(server.port());
    struct Case {
        const char* name;
        std::string url;
        const char* mode;
        int status;
        const char* cause;
    };
    const Case cases[] = {
        {"nothing listens", nobody.baseUrl(), "normal", 0, "connection refused"},
        {"no answer", server.baseUrl(), "hang", 0, "no answer within 0.3 s"},
        {"not TLS", https, "normal", 0, "TLS failed"},
        {"unavailable", server.baseUrl(), "refuse", 503, "HTTP 503"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(server, c.mode, c.status);
        // The 300 ms limit keeps the hanging case short and is the source of the "0.3 s" in its
        // expected cause.
        const auto log = openLog(c.url, "", 300ms);
        log->push(loginPath, json{{"User", "a@b.c"}});
        EXPECT_EQ(log->deliverPending(), 0u);
        const auto queued = log->latest(1, true);
        ASSERT_EQ(queued.size(), 1u);
        // The journal entry gives the method and URL along with the cause, while status().cause
        // below begins with the cause itself.
        EXPECT_TRUE(queued[0].lastError.starts_with("PUT " + c.url + "/")) << queued[0].lastError;
        EXPECT_NE(queued[0].lastError.find(c.cause), std::string::npos) << queued[0].lastError;
        const DeliveryStatus status = log->status();
        EXPECT_TRUE(status.cause.starts_with(c.cause)) << status.cause;
        setMode(server, "normal");
        // Only the cases that use the server's own address recover when it returns to normal; the
        // unused port and the https address still fail.
        EXPECT_EQ(log->deliverPending(), c.url == server.baseUrl() ? 1u : 0u);
        // Each case needs an empty journal. Otherwise the record left from "nothing listens" would
        // go out in the "no answer" case too, and deliverPending would return 2 instead of 1.
        std::filesystem::remove(dir / "journal.sqlite");
    }
}

TEST(DeliveryStatusLine, SaysWhatWaitsAndWhy) {
    const auto status = [](std::size_t waiting, std::size_t refused, std::string cause) {
        DeliveryStatus s;
        s.waiting = waiting;
        s.refused = refused;
        s.cause = std::move(cause);
        return s;
    };
    // Waiting and refused records are counted apart, and a zero count leaves its part out. The
    // cause belongs to the waiting part, where an empty one reads "no answer yet". The noun is
    // singular for 1, and after a waiting part the refused part is cut to "2 refused".
    const struct {
        DeliveryStatus status;
        const char* line;
    } cases[] = {
        {status(0, 0, ""), ""},
        {status(2, 0, ""), "2 job records waiting for the database: no answer yet"},
        {status(1, 0, "connection refused"),
         "1 job record waiting for the database: connection refused"},
        {status(0, 1, ""), "1 job record refused: ratedesk log --retry"},
        {status(0, 2, ""), "2 job records refused: ratedesk log --retry"},
        {status(3, 2, "HTTP 503"),
         "3 job records waiting for the database: HTTP 503; 2 refused: ratedesk log --retry"},
    };
    for (const auto& c : cases) EXPECT_EQ(deliveryStatusLine(c.status), c.line);
}

TEST_F(PushTest, TextThatIsNotUtf8IsStillJournaledAndDelivered) {
    LoopbackServer server("fake_rtdb.py");
    const auto log = openLog(server.baseUrl());
    // The byte e9 is "é" in Latin-1 but not valid UTF-8 on its own, and the JSON library's dump
    // throws on such text by default. The record has to survive that, with the byte replaced by
    // U+FFFD, which is ef bf bd in UTF-8.
    const PushOutcome outcome = log->push(loginPath, json{{"User", "caf\xe9"}});
    EXPECT_EQ(log->deliverPending(), 1u);
    EXPECT_EQ(tree(server, "Login_Details/0xabcd")[outcome.key]["User"], "caf\xef\xbf\xbd");
}

TEST_F(PushTest, ServerDownThenBackOnTheSamePort) {
    // Fixes the port number before a server exists, so the log can be opened on an address that
    // starts to answer later.
    const test::ReservedPort port;
    const auto log = openLog(port.baseUrl());
    const PushOutcome outcome = log->push(loginPath, json{{"User", "a@b.c"}});
    EXPECT_EQ(log->deliverPending(), 0u);
    EXPECT_EQ(log->entry(outcome.id)->state, DeliveryState::Pending);

    LoopbackServer server("fake_rtdb.py", port);
    // The same log object recovers: a refused connection leaves nothing behind that would need a
    // reopen.
    EXPECT_EQ(log->deliverPending(), 1u);
    EXPECT_EQ(tree(server, "Login_Details/0xabcd"), (json{{outcome.key, {{"User", "a@b.c"}}}}));
}

TEST_F(PushTest, QueuedRecordsSurviveReopeningAndGoOldestFirst) {
    LoopbackServer server("fake_rtdb.py");
    std::vector<std::string> keys;
    std::vector<std::int64_t> ids;
    {
        const auto log = openLog(server.baseUrl());
        setMode(server, "refuse");
        for (int i = 0; i < 3; ++i) {
            const PushOutcome pushed = log->push(hyundaiPath, json{{"n", i}});
            keys.push_back(pushed.key);
            ids.push_back(pushed.id);
            // A pass stops at the first record that fails in this way, so three calls make three
            // PUTs. Trying the whole queue each time would make 1 + 2 + 3 = 6.
            EXPECT_EQ(log->deliverPending(), 0u);
        }
    }
    setMode(server, "normal");
    Settings settings;
    settings.dataDir = dir;
    settings.databaseUrl = server.baseUrl();
    // Start-up delivers what an earlier run left queued, in the background.
    const auto reopened = openJobLog(settings);
    // Delivery runs in the background here, so the test waits for each id, up to 20 seconds,
    // before it looks at the queue or the server.
    for (const std::int64_t id : ids)
        EXPECT_EQ(reopened->waitForDelivery(id, std::chrono::seconds(20))->state,
                  DeliveryState::Delivered);
    EXPECT_TRUE(reopened->latest(10, true).empty());

    const json puts = putRequests(server);
    ASSERT_EQ(puts.size(), 6u);  // three refused, then three delivered
    // The first three PUTs are the refused ones, so puts[3] to puts[5] must carry keys[0] to
    // keys[2], the order in which they were pushed.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(puts[3 + i]["path"], "/" + hyundaiPath + keys[i] + ".json");
    const json stored = tree(server, "Job_Details/Excel_Automation/Hyundai/0xabcd");
    ASSERT_EQ(stored.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stored[keys[i]], (json{{"n", i}}));
}

// A file named "HMM #3.xls" gives a member name the database cannot store
// as a key; the records after it must still get through.
TEST_F(PushTest, ARecordTheDatabaseCannotStoreDoesNotHoldBackTheOthers) {
    LoopbackServer server("fake_rtdb.py");
    const auto log = openLog(server.baseUrl());
    const PushOutcome refused = log->push(hyundaiPath, json{{"HMM #3", {{"Status", "Success"}}}});
    const PushOutcome next = log->push(loginPath, json{{"User", "a@b.c"}});
    // The bad record is the older one and is tried first. Its HTTP 400 does not end the pass,
    // unlike a 500 or 401, so the login record behind it still counts as the 1 delivered.
    EXPECT_EQ(log->deliverPending(), 1u);
    EXPECT_EQ(tree(server, "Login_Details/0xabcd"), (json{{next.key, {{"User", "a@b.c"}}}}));

    // The refused one is set aside with the reason, and not sent again.
    const auto queued = log->latest(10, true);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].key, refused.key);
    EXPECT_EQ(queued[0].state, DeliveryState::Refused);
    EXPECT_NE(queued[0].lastError.find("HTTP 400"), std::string::npos) << queued[0].lastError;
    EXPECT_EQ(log->deliverPending(), 0u);
    // A new push must not wake the refused record. The three PUTs are the refused one, the login
    // record and this one.
    log->push(loginPath, json{{"User", "g@h.i"}});
    EXPECT_EQ(log->deliverPending(), 1u);
    EXPECT_EQ(putRequests(server).size(), 3u) << "the refused record was sent again";

    // Retried on request: back in the queue, refused again by this database.
    EXPECT_EQ(log->retryRefused(), 1u);
    EXPECT_EQ(log->entry(refused.id)->state, DeliveryState::Pending);
    EXPECT_EQ(log->deliverPending(), 0u);
    EXPECT_EQ(log->entry(refused.id)->state, DeliveryState::Refused);
}

TEST_F(PushTest, AQueuedRecordGoesBeforeTheNextOne) {
    LoopbackServer server("fake_rtdb.py");
    const auto log = openLog(server.baseUrl());
    setMode(server, "refuse");
    const std::string older = log->push(loginPath, json{{"n", 1}}).key;
    EXPECT_EQ(log->deliverPending(), 0u);
    setMode(server, "normal");
    const PushOutcome newer = log->push(loginPath, json{{"n", 2}});
    // One pass sends both. puts[0] is the earlier refused attempt, so the order to check starts at
    // puts[1].
    EXPECT_EQ(log->deliverPending(), 2u);
    const json puts = putRequests(server);
    ASSERT_EQ(puts.size(), 3u);
    EXPECT_EQ(puts[1]["path"], "/" + loginPath + older + ".json");
    EXPECT_EQ(puts[2]["path"], "/" + loginPath + newer.key + ".json");
}

TEST_F(PushTest, TheCredentialGoesAsTheAuthParameterAndNowhereElse) {
    // The slash, space and ampersand arrive intact only if the credential is percent-encoded in
    // the URL; the server reports it decoded.
    const std::string secret = "s3cr3t/with space&more";
    LoopbackServer server("fake_rtdb.py", {"--require-auth", secret});
    {
        // The wrong credential ends with the real secret, so finding the secret in the error text
        // would mean that the credential had been written there.
        const auto wrong = openLog(server.baseUrl(), "not-the-" + secret);
        wrong->push(loginPath, json{{"User", "a@b.c"}});
        EXPECT_EQ(wrong->deliverPending(), 0u);
        const auto queued = wrong->latest(1, true);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_NE(queued[0].lastError.find("401"), std::string::npos) << queued[0].lastError;
        EXPECT_EQ(queued[0].lastError.find(secret), std::string::npos);
    }
    const auto log = openLog(server.baseUrl(), secret);
    // The record left by the log with the wrong credential goes out with the new one: the
    // credential comes from the log's options, not from the journal.
    EXPECT_EQ(log->deliverPending(), 1u);
    log->push(loginPath, json{{"User", "d@e.f"}});
    EXPECT_EQ(log->deliverPending(), 1u);

    const json puts = putRequests(server);
    ASSERT_EQ(puts.size(), 3u);
    EXPECT_EQ(puts[1]["auth"], secret);
    EXPECT_EQ(puts[2]["auth"], secret);
    // Looks for "s3cr3t" only, because percent-encoding leaves that part as it is; an encoded copy
    // in a file would be found as well.
    for (const auto& file : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(fileBytes(file.path()).find("s3cr3t"), std::string::npos) << file.path();
}

// The stand-in doubles as the HTTP proxy: a plain request to any host
// would reach it, records and credential in clear text.
TEST_F(PushTest, RecordsGoOnlyToHttpsOrThisComputer) {
    LoopbackServer server("fake_rtdb.py");
    ::setenv("http_proxy", server.baseUrl().c_str(), 1);
    const auto log = openLog("http://rates-desk.example.com", "s3cr3t");
    log->push(loginPath, json{{"User", "a@b.c"}});
    EXPECT_EQ(log->deliverPending(), 0u);
    ::unsetenv("http_proxy");
    EXPECT_TRUE(putRequests(server).empty());
    const auto queued = log->latest(1, true);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_NE(queued[0].lastError.find("https://"), std::string::npos) << queued[0].lastError;

    // Plain http to this computer stays open for a local database, and
    // bypasses the proxy.
    ::setenv("http_proxy", "http://127.0.0.1:9", 1);
    // The proxy variable now names another port, so the records reach the server only if the
    // loopback address bypasses the proxy.
    const auto local = openLog(server.baseUrl());
    local->push(loginPath, json{{"User", "d@e.f"}});
    EXPECT_EQ(local->deliverPending(), 2u);  // the journal's queued one goes first
    ::unsetenv("http_proxy");
}

// A user part or a query written into the address itself is a credential
// too: it goes with the request, and never into a text or the journal.
TEST_F(PushTest, CredentialsInTheAddressAreNeitherShownNorStored) {
    LoopbackServer server("fake_rtdb.py", {"--require-auth", "qu3ry"});
    const std::string url =
        "http://someone:pa55word@127.0.0.1:" + std::to_string(server.port()) + "/?auth=qu3ry";
    setMode(server, "refuse", 503);
    const auto log = openLog(url);
    const PushOutcome pushed = log->push(loginPath, json{{"User", "a@b.c"}});
    EXPECT_EQ(log->deliverPending(), 0u);
    const std::string error = log->entry(pushed.id)->lastError;
    EXPECT_NE(error.find("HTTP 503"), std::string::npos) << error;
    EXPECT_TRUE(error.starts_with("PUT http://127.0.0.1:" + std::to_string(server.port()) + "/" +
                                  loginPath + pushed.key + ".json: "))
        << error;
    for (const std::string& said : {error, log->status().cause})
        for (const char* secret : {"someone", "pa55word", "qu3ry"})
            EXPECT_EQ(said.find(secret), std::string::npos) << said;

    setMode(server, "normal");
    EXPECT_EQ(log->deliverPending(), 1u);  // the query went along: the stand-in took it
    EXPECT_EQ(putRequests(server).back()["auth"], "qu3ry");
    for (const auto& file : std::filesystem::directory_iterator(dir))
        for (const char* secret : {"pa55word", "qu3ry"})
            EXPECT_EQ(fileBytes(file.path()).find(secret), std::string::npos) << file.path();
}

// An address that cannot be one is named for what is wrong with it.
TEST_F(PushTest, AnAddressThatCannotBeOneSaysWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://exa mple.invalid/\"<x>", "holds a space at character 12"},
        {"https://example.invalid/\"<x>", "holds '\"' at character 25"},
        {"https://example.invalid/\tx", "holds a control character at character 25"},
        {"https://[::1/", "is not an address ("},
        {"ftp://example.invalid/", "must start with https://"},
        {"http://example.invalid/", "must start with https:// (plain http only to this computer)"},
    };
    for (const auto& [url, problem] : cases) {
        SCOPED_TRACE(url);
        const auto log = openLog(url);
        const PushOutcome pushed = log->push(loginPath, json{{"n", 1}});
        EXPECT_EQ(log->deliverPending(), 0u);
        const std::string error = log->entry(pushed.id)->lastError;
        EXPECT_NE(error.find(std::string("not sent, the database address ") + problem),
                  std::string::npos)
            << error;
        std::filesystem::remove(dir / "journal.sqlite");
    }
}

// Records journaled while no database was configured are the firm's job
// log too: a log with a database sends them.
TEST_F(PushTest, LocalRecordsGoOnceADatabaseIsConfigured) {
    const PushOutcome local = openLog("")->push(loginPath, json{{"User", "a@b.c"}});
    EXPECT_EQ(local.state, DeliveryState::Local);
    LoopbackServer server("fake_rtdb.py");
    const auto log = openLog(server.baseUrl());
    EXPECT_EQ(log->entry(local.id)->state, DeliveryState::Pending);
    EXPECT_EQ(log->deliverPending(), 1u);
    EXPECT_EQ(log->entry(local.id)->state, DeliveryState::Delivered);
    EXPECT_EQ(tree(server, "Login_Details/0xabcd"), (json{{local.key, {{"User", "a@b.c"}}}}));
}

TEST_F(PushTest, WithoutADatabaseTheJournalIsTheLog) {
    Settings settings;
    settings.dataDir = dir;
    // databaseUrl is left unset, which makes push store records as Local instead of Pending. Such
    // records are finished: deliverPending skips them, and latest lists them only when asked for
    // all records.
    const auto log = openJobLog(settings);
    const PushOutcome outcome = log->push(loginPath, json{{"User", "a@b.c"}});
    EXPECT_EQ(outcome.state, DeliveryState::Local);
    EXPECT_EQ(log->deliverPending(), 0u);
    EXPECT_TRUE(log->latest(10, true).empty());
    const auto all = log->latest(10, false);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].state, DeliveryState::Local);
    EXPECT_EQ(deliveryStateName(all[0].state), "local");
}

}  // namespace
}  // namespace ratedesk
