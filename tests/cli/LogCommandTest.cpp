// ratedesk log and the delivery state printed by a command-line job, run as
// separate processes: a job's record, and a batch's records, against the
// database stand-in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandFolder.h"
#include "tests/support/DatabaseStandIn.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ProgramRun.h"

namespace ratedesk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using LogCommand = CommandFolder;

TEST_F(LogCommand, ListingCreatesNoJournalAndNoFolder) {
    for (const char* option : {"", "--pending"}) {
        std::vector<std::string> args{"log"};
        if (*option) args.emplace_back(option);
        const ProgramRun run = ratedesk(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(fs::exists(root_ / "data"));
}

TEST_F(LogCommand, AJobPrintsWhetherItsRecordReachedTheDatabase) {
    // No database: the journal is the log.
    const ProgramRun local = ratedesk({"convert", "hyundai", "missing.xls"});
    EXPECT_EQ(local.exitCode, 1);
    EXPECT_EQ(json::parse(local.out).at("delivery"), "local");

    LoopbackServer database("fake_rtdb.py");
    const ProgramRun delivered =
        ratedesk({"convert", "hyundai", "missing.xls"}, {.databaseUrl = database.baseUrl()});
    EXPECT_EQ(json::parse(delivered.out).at("delivery"), "delivered") << delivered.out;

    // The record journaled without a database went too, once there was one.
    const std::vector<json> all = jsonLines(ratedesk({"log"}).out);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].at("state"), "delivered");
    EXPECT_EQ(all[1].at("state"), "delivered");
    EXPECT_EQ(tree(database, all[0].at("path").get<std::string>().substr(
                                 0, all[0].at("path").get<std::string>().size() - 1))
                  .size(),
              2u);
    EXPECT_TRUE(jsonLines(ratedesk({"log", "--pending"}).out).empty());
}

TEST_F(LogCommand, RefusedRecordsAreListedAsQueuedAndRetriedOnRequest) {
    LoopbackServer database("fake_rtdb.py");
    // A converter record keyed by a file name the database cannot store.
    copyIn("hyundai/hyundai_rates.xls", "HMM #3.xls");
    const ProgramRun run =
        ratedesk({"convert", "hyundai", "HMM #3.xls"}, {.databaseUrl = database.baseUrl()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string delivery = json::parse(run.out).at("delivery");
    EXPECT_TRUE(delivery.starts_with("refused: ")) << delivery;

    const std::vector<json> queued = jsonLines(ratedesk({"log", "--pending"}).out);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].at("state"), "refused");
    EXPECT_NE(queued[0].at("error").get<std::string>().find("HTTP 400"), std::string::npos);

    const ProgramRun retry = ratedesk({"log", "--retry"});
    EXPECT_EQ(retry.exitCode, 0);
    EXPECT_EQ(retry.err, "1 refused record queued again\n");
    EXPECT_EQ(jsonLines(ratedesk({"log", "--pending"}).out).at(0).at("state"), "pending");
}

// A data folder that cannot be made (a file stands where it should be): the
// record is kept nowhere, and the job says so instead of "local".
TEST_F(LogCommand, ARecordKeptNowhereIsNotReportedAsKept) {
    std::ofstream(root_ / "blocked") << "a file, not a folder";
    const fs::path data = root_ / "blocked" / "data";
    const ProgramRun nowhere = ratedesk({"convert", "hyundai", "missing.xls"}, {.dataDir = data});
    EXPECT_EQ(nowhere.exitCode, 1);
    const std::string delivery = json::parse(nowhere.out).at("delivery");
    EXPECT_TRUE(delivery.starts_with("not kept: ")) << delivery;
    EXPECT_NE(delivery.find("blocked"), std::string::npos) << delivery;
    EXPECT_NE(nowhere.err.find("not kept anywhere"), std::string::npos) << nowhere.err;
    EXPECT_EQ(nowhere.err.find("sent to the database"), std::string::npos) << nowhere.err;

    // With a database the record still goes out, from memory.
    LoopbackServer database("fake_rtdb.py");
    const ProgramRun sent = ratedesk({"convert", "hyundai", "missing.xls"},
                                     {.databaseUrl = database.baseUrl(), .dataDir = data});
    EXPECT_EQ(json::parse(sent.out).at("delivery"), "delivered") << sent.out;
    EXPECT_NE(sent.err.find("sent to the database from memory"), std::string::npos) << sent.err;
}

// Nothing listens at the database's address: the job says the connection
// was refused, not that no answer came yet.
TEST_F(LogCommand, ARefusedConnectionIsNamed) {
    const ReservedPort nobody;
    const ProgramRun run =
        ratedesk({"convert", "hyundai", "missing.xls"}, {.databaseUrl = nobody.baseUrl()});
    const std::string delivery = json::parse(run.out).at("delivery");
    EXPECT_TRUE(delivery.starts_with("queued: PUT " + nobody.baseUrl() + "/")) << delivery;
    EXPECT_NE(delivery.find("connection refused"), std::string::npos) << delivery;
}

// The database refused the first job's record (HTTP 503); the next job's
// record waits behind it, untried, and its line says so and why, instead of
// "no answer yet".
TEST_F(LogCommand, EachJobSaysWhatHappenedToItsOwnRecord) {
    LoopbackServer database("fake_rtdb.py");
    setMode(database, "refuse", 503);
    const auto delivery = [&] {
        const ProgramRun run =
            ratedesk({"convert", "hyundai", "missing.xls"}, {.databaseUrl = database.baseUrl()});
        return json::parse(run.out).at("delivery").get<std::string>();
    };
    const std::string tried = delivery();
    EXPECT_TRUE(tried.starts_with("queued: PUT " + database.baseUrl() + "/")) << tried;
    EXPECT_NE(tried.find(": HTTP 503"), std::string::npos) << tried;
    const std::string untried = delivery();
    EXPECT_TRUE(untried.starts_with("queued: not tried: the database refused the last attempt "))
        << untried;
    EXPECT_TRUE(untried.ends_with(" s ago, HTTP 503")) << untried;
}

// No journal (a file stands where the data folder should be) and the
// database down: the record is lost at exit, and the line does not say
// "queued".
TEST_F(LogCommand, ARecordInMemoryThatDidNotGetThroughIsNotKept) {
    std::ofstream(root_ / "blocked") << "a file, not a folder";
    const ReservedPort nobody;
    const ProgramRun run =
        ratedesk({"convert", "hyundai", "missing.xls"},
                 {.databaseUrl = nobody.baseUrl(), .dataDir = root_ / "blocked"});
    const std::string delivery = json::parse(run.out).at("delivery");
    EXPECT_TRUE(delivery.starts_with("not kept: PUT " + nobody.baseUrl() + "/")) << delivery;
    EXPECT_NE(delivery.find("connection refused"), std::string::npos) << delivery;
    EXPECT_NE(delivery.find("cannot be kept"), std::string::npos) << delivery;
}

// A pipe named ratedesk.ini (in the working folder, or in the configuration
// folder) would block the read forever: it is refused, naming the file.
TEST_F(LogCommand, ASettingsFileThatIsNotARegularFileIsRefused) {
    const fs::path places[] = {work_ / "ratedesk.ini",
                               root_ / "config" / "ratedesk" / "ratedesk.ini"};
    for (const fs::path& fifo : places) {
        SCOPED_TRACE(fifo);
        fs::create_directories(fifo.parent_path());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"log"}, {"convert", "hyundai", "missing.xls"}}) {
            const ProgramRun run = ratedesk(args);
            EXPECT_EQ(run.exitCode, 1) << args[0];
            EXPECT_NE(run.err.find("the settings file " + fifo.string() + " is not a regular file"),
                      std::string::npos)
                << run.err;
        }
        fs::remove(fifo);
    }
}

// A batch's records against the database stand-in that stores them but
// loses its answers: each sheet's record is journaled once and lands once.
using BatchDelivery = CommandFolder;

TEST_F(BatchDelivery, EverySheetsRecordLandsExactlyOnceThoughAnswersWereLost) {
    copyIn("hsud/port_codes.xlsx", "port_codes.xlsx");
    fs::create_directories(work_ / "in");
    constexpr int kCopies = 8;
    for (int i = 0; i < kCopies; ++i) {
        copyIn("hyundai/hyundai_rates.xlsx", "in/hmm " + std::to_string(i) + ".xlsx");
        copyIn("hsud/hsud_realistic.xlsx", "in/hsud " + std::to_string(i) + ".xlsx");
    }
    // An HSUD sheet whose conversion fails: a failure record among them.
    copyIn("hsud/hsud_rate_number.xlsx", "in/hsud broken.xlsx");

    LoopbackServer database("fake_rtdb.py");
    setMode(database, "drop-after-store");
    const ProgramRun batch =
        ratedesk({"convert", "auto", "in", "--json"}, {.databaseUrl = database.baseUrl()});
    std::vector<json> lines = jsonLines(batch.out);
    ASSERT_EQ(lines.size(), 2 * kCopies + 2) << batch.out << batch.err;
    lines.pop_back();
    std::map<std::string, int> journaled;  // record path -> sheets
    for (const json& line : lines) {
        ASSERT_TRUE(line.contains("delivery")) << line;
        EXPECT_TRUE(line.at("delivery").get<std::string>().starts_with("queued: ")) << line;
        ++journaled[line.at("path").get<std::string>()];
    }

    // The next job delivers the queue, oldest first, before its own record.
    setMode(database, "normal");
    const ProgramRun next =
        ratedesk({"convert", "hyundai", "missing.xls"}, {.databaseUrl = database.baseUrl()});
    EXPECT_EQ(json::parse(next.out).at("delivery"), "delivered") << next.out;

    for (const auto& [path, sheets] : journaled) {
        const json records = tree(database, path.substr(0, path.size() - 1));
        const int expected = sheets + (path.find("/Hyundai/") != std::string::npos ? 1 : 0);
        EXPECT_EQ(records.size(), static_cast<std::size_t>(expected)) << path << records;
    }
    // The records whose answer was lost went again, and still landed once.
    EXPECT_GT(putRequests(database).size(), lines.size() + 1);
    const ProgramRun log = ratedesk({"log", "--pending"});
    EXPECT_EQ(log.out, "") << log.out;
}

// The listing stops at the latest 50: it says how many it left out, and
// --all lists every one.
TEST_F(LogCommand, ALimitedListingSaysWhatItLeftOut) {
    const ReservedPort nobody;  // every record stays queued
    std::vector<std::string> batch{"convert", "hyundai"};
    for (int i = 0; i < 60; ++i) {
        const std::string name = "sheet" + std::to_string(i) + ".xls";
        std::ofstream(work_ / name) << "not a workbook";
        batch.push_back(name);
    }
    batch.emplace_back("--json");
    ASSERT_EQ(ratedesk(batch, {.databaseUrl = nobody.baseUrl()}).exitCode, 1);

    for (const char* option : {"", "--pending"}) {
        SCOPED_TRACE(option);
        std::vector<std::string> args{"log"};
        if (*option) args.emplace_back(option);
        const ProgramRun latest = ratedesk(args);
        EXPECT_EQ(latest.exitCode, 0) << latest.err;
        const std::vector<json> lines = jsonLines(latest.out);
        ASSERT_EQ(lines.size(), 50u);
        EXPECT_NE(latest.err.find("10 older " + std::string(*option ? "queued or refused " : "") +
                                  "records not listed (the latest 50 of 60 are); --all lists "
                                  "every one\n"),
                  std::string::npos)
            << latest.err;
        args.emplace_back("--all");
        const ProgramRun all = ratedesk(args);
        EXPECT_EQ(all.exitCode, 0) << all.err;
        const std::vector<json> every = jsonLines(all.out);
        ASSERT_EQ(every.size(), 60u);
        EXPECT_EQ(all.err, "");
        // The same latest ones, oldest first.
        EXPECT_EQ(every.back(), lines.back());
        EXPECT_EQ(every[10], lines.front());
    }
    const ProgramRun both = ratedesk({"log", "--retry", "--all"});
    EXPECT_EQ(both.exitCode, 2);
}

}  // namespace
}  // namespace ratedesk::test
