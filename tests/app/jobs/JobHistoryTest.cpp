// What the history keeps of a job beside its record: the files its dialogs
// answered, the outputs, the unresolved places and the cause of a failure,
// in the local journal only; the record is the one the database gets.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/jobs/ConverterJob.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR);

class OoclJobHistory : public test::ConverterJob {
  protected:
    OoclJobHistory() : ConverterJob(Carrier::OOCL) {}
};

TEST_F(OoclJobHistory, KeepsTheFilesAndUnresolvedPlacesBesideTheRecord) {
    fs::copy_file(kFixtures / "oocl/port_codes.xlsx", folder_.path() / "port_codes.xlsx");
    fs::copy_file(kFixtures / "oocl/oocl_realistic.xlsx", folder_.path() / "OOCL.SB.xlsx");
    const std::string source = (folder_.path() / "OOCL.SB.xlsx").string();
    dialogs_.answerFile(source);
    const JobOutcome outcome = run();
    ASSERT_TRUE(outcome.succeeded) << outcome.cause;
    const auto entry = log_->entry(outcome.journalId);
    ASSERT_TRUE(entry);
    // The record holds what it always held, and no more.
    EXPECT_EQ(entry->record, outcome.record);
    for (const char* local : {"sources", "outputs", "unresolved", "tool"})
        EXPECT_FALSE(entry->record.contains(local)) << local;
    const json& history = entry->history;
    EXPECT_EQ(history.at("tool"), "oocl");
    EXPECT_EQ(history.at("sources"), json({source}));
    const std::string base = (folder_.path() / "OOCL").string();
    EXPECT_EQ(history.at("outputs"), json({base + "_Filled.xls", base + "_CubicValues.xls"}));
    for (const json& output : history.at("outputs"))
        EXPECT_TRUE(fs::exists(output.get<std::string>())) << output;
    const auto& unresolved = std::get<OoclResult>(*outcome.result).unresolved;
    ASSERT_EQ(history.at("unresolved").size(), unresolved.size());
    EXPECT_EQ(history.at("unresolved").at(0),
              json({{"text", unresolved[0].text}, {"count", unresolved[0].count}}));
    EXPECT_FALSE(history.contains("cause"));
    EXPECT_EQ(log_->jobHistory(5).at(0).id, outcome.journalId);
}

TEST_F(OoclJobHistory, AFailedJobKeepsItsCause) {
    dialogs_.answerFile("");  // cancelled
    const JobOutcome outcome = run();
    ASSERT_FALSE(outcome.succeeded);
    const auto entry = log_->entry(outcome.journalId);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->record.at("Status"), "Fail");
    EXPECT_EQ(entry->record.size(), 3u);
    EXPECT_EQ(entry->history.at("cause"), outcome.cause);
    EXPECT_TRUE(entry->history.at("sources").empty());
    EXPECT_TRUE(entry->history.at("outputs").empty());
}

}  // namespace
}  // namespace ratedesk
