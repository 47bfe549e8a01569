// A job whose record the loopback stand-in of the database refuses for now.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/joblog/JobLog.h"
#include "app/jobs/JobRun.h"
#include "app/jobs/ToolTable.h"
#include "tests/support/DatabaseStandIn.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

namespace ratedesk {
namespace {

using test::LoopbackServer;
using test::setMode;
using test::tree;

class UndeliveredRecord : public testing::Test {
  protected:
    std::unique_ptr<JobLog> openLog(const std::string& url) {
        return std::make_unique<JobLog>(JobLog::Options{folder.path() / "journal.sqlite", url, ""},
                                        makeCurlTransport());
    }
    test::TempFolder folder;
};

TEST_F(UndeliveredRecord, AnUndeliveredSuccessRecordStillCountsAsDone) {
    LoopbackServer server("fake_rtdb.py");
    const auto log = openLog(server.baseUrl());
    setMode(server, "refuse");
    test::ScriptedDialogs dialogs;
    JobEnvironment env{*log, dialogs, [] { return std::string("0x1"); },
                       [] { return std::chrono::system_clock::now(); }};
    const JobOutcome outcome = runJob(*toolEntry(Carrier::Hyundai).job, env, [] {
        return ToolResult{HyundaiResult{0.5, "HMM", 4}};
    });
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_TRUE(dialogs.boxes().empty());
    // The true asks for entries still to be delivered; the list would be empty had the server
    // taken the record.
    const auto queued = log->latest(10, true);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].path, "Job_Details/Excel_Automation/Hyundai/0x1/");
    EXPECT_EQ(queued[0].record, outcome.record);

    setMode(server, "normal");
    EXPECT_EQ(log->deliverPending(), 1u);
    EXPECT_EQ(tree(server, "Job_Details/Excel_Automation/Hyundai/0x1")[queued[0].key],
              outcome.record);
}

}  // namespace
}  // namespace ratedesk
