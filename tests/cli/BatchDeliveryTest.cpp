// A batch's records against the database stand-in that stores them but
// loses its answers: each sheet's record is journaled once and lands once.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/CommandFolder.h"
#include "tests/support/DatabaseStandIn.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ratedesk::test::LoopbackServer;
using ratedesk::test::ProgramRun;

class BatchDelivery : public ratedesk::test::CommandFolder {
  protected:
    BatchDelivery() : CommandFolder("") {}

    ProgramRun withDatabase(std::vector<std::string> args, const LoopbackServer& database) {
        return ratedesk(std::move(args), {.databaseUrl = database.baseUrl()});
    }
};

std::vector<json> jsonLines(const std::string& text) {
    std::vector<json> parsed;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) parsed.push_back(json::parse(line));
    return parsed;
}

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
    ratedesk::test::setMode(database, "drop-after-store");
    const ProgramRun batch = withDatabase({"convert", "auto", "in", "--json"}, database);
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
    ratedesk::test::setMode(database, "normal");
    const ProgramRun next = withDatabase({"convert", "hyundai", "missing.xls"}, database);
    EXPECT_EQ(json::parse(next.out).at("delivery"), "delivered") << next.out;

    for (const auto& [path, sheets] : journaled) {
        const json records = ratedesk::test::tree(database, path.substr(0, path.size() - 1));
        const int expected = sheets + (path.find("/Hyundai/") != std::string::npos ? 1 : 0);
        EXPECT_EQ(records.size(), static_cast<std::size_t>(expected)) << path << records;
    }
    // The records whose answer was lost went again, and still landed once.
    EXPECT_GT(ratedesk::test::putRequests(database).size(), lines.size() + 1);
    const ProgramRun log = ratedesk({"log", "--pending"});
    EXPECT_EQ(log.out, "") << log.out;
}

}  // namespace
