// The job log of the Windows build, under wine, against the stand-in
// database that CTest starts on the Linux side (RATEDESK_TEST_DATABASE_URL).
// The stand-in is shared by the cases of this one process, so each case
// keeps to a machine path of its own and looks only at that.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/joblog/JobLog.h"
#include "app/system/Settings.h"
#include "tests/support/DatabaseStandIn.h"
#include "tests/support/TempFolder.h"

namespace ratedesk {
namespace {

using nlohmann::json;

class JobLogUnderWine : public testing::Test {
  protected:
    void SetUp() override {
        test::setMode(database, "normal");
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        machinePath = "Job_Details/Excel_Automation/Hyundai/0xwine" + name + "/";
    }
    void TearDown() override { test::setMode(database, "normal"); }

    std::unique_ptr<JobLog> openLog() {
        return std::make_unique<JobLog>(
            JobLog::Options{folder.path() / "journal.sqlite", database.baseUrl(), ""},
            makeCurlTransport());
    }

    json stored() { return test::tree(database, machinePath.substr(0, machinePath.size() - 1)); }

    // The PUTs this case made, in order.
    json puts() {
        json mine = json::array();
        for (const json& r : test::putRequests(database))
            if (r["path"].get<std::string>().starts_with("/" + machinePath)) mine.push_back(r);
        return mine;
    }

    test::LoopbackServer database{"fake_rtdb.py"};
    test::TempFolder folder;
    std::string machinePath;
};

TEST_F(JobLogUnderWine, RecordsArriveUnderTheirPathWithTheirBodies) {
    const auto log = openLog();
    const json first = {{"HMM", {{"Status", "Success"}, {"Number Of Lines", 3}}}};
    const json second = {{"HMM", {{"Status", "Fail"}, {"Execution Time ", 0.25}}}};
    const PushOutcome a = log->push(machinePath, first);
    const PushOutcome b = log->push(machinePath, second);
    EXPECT_EQ(log->deliverPending(), 2u);
    EXPECT_EQ(log->entry(a.id)->state, DeliveryState::Delivered);
    EXPECT_EQ(log->entry(b.id)->state, DeliveryState::Delivered);
    EXPECT_EQ(stored(), (json{{a.key, first}, {b.key, second}}));
    const json sent = puts();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["path"], "/" + machinePath + a.key + ".json");
    EXPECT_TRUE(log->latest(10, true).empty());
}

// The database stored the record but its answer never came: the record is
// sent again under the same key, and lands once.
TEST_F(JobLogUnderWine, AReplyLostAfterStoringLeavesOneRecord) {
    const auto log = openLog();
    test::setMode(database, "drop-after-store");
    const json record = {{"Status", "Fail"}, {"End", "2021-03-04 09:15:02"}};
    const PushOutcome outcome = log->push(machinePath, record);
    EXPECT_EQ(log->deliverPending(), 0u);
    const auto queued = log->latest(10, true);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].key, outcome.key);
    EXPECT_FALSE(queued[0].lastError.empty());

    test::setMode(database, "normal");
    EXPECT_EQ(log->deliverPending(), 1u);
    EXPECT_EQ(log->deliverPending(), 0u);
    EXPECT_EQ(stored(), (json{{outcome.key, record}}));
    const json sent = puts();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["path"], sent[1]["path"]);
}

// Records queued while the database refused them, delivered by the next
// start's background worker: each lands once, oldest first.
TEST_F(JobLogUnderWine, QueuedRecordsLandExactlyOnceAfterARestart) {
    std::vector<PushOutcome> pushed;
    {
        const auto log = openLog();
        test::setMode(database, "refuse");
        for (int i = 0; i < 3; ++i) {
            pushed.push_back(log->push(machinePath, json{{"n", i}}));
            EXPECT_EQ(log->deliverPending(), 0u);
        }
    }
    test::setMode(database, "normal");
    Settings settings;
    settings.dataDir = folder.path();
    settings.databaseUrl = database.baseUrl();
    const auto reopened = openJobLog(settings);
    for (const PushOutcome& p : pushed)
        EXPECT_EQ(reopened->waitForDelivery(p.id, std::chrono::seconds(30))->state,
                  DeliveryState::Delivered);
    const json landed = stored();
    ASSERT_EQ(landed.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(landed[pushed[i].key], (json{{"n", i}}));
    const json sent = puts();
    ASSERT_EQ(sent.size(), 6u);  // three refused, three delivered
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(sent[3 + i]["path"], "/" + machinePath + pushed[i].key + ".json");
}

}  // namespace
}  // namespace ratedesk
