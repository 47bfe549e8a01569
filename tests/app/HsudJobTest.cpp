// The HSUD entry of the tool table, run as a job on a real sheet.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "app/jobs/JobLog.h"
#include "app/jobs/ToolTable.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingDirectory.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR) / "hsud";

std::chrono::system_clock::time_point localTime(int hour, int minute, int second) {
    std::tm fields{};
    fields.tm_year = 2021 - 1900;
    fields.tm_mon = 2;
    fields.tm_mday = 4;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&fields));
}

class HsudJob : public testing::Test {
  protected:
    HsudJob() : cwd_(folder_.path()) {
        log_ = std::make_unique<JobLog>(JobLog::Options{folder_.path() / "journal.sqlite", "", ""},
                                        nullptr);
    }

    JobOutcome run() {
        JobEnvironment env{*log_, dialogs_, [] { return std::string("0xabcd"); },
                           [this] { return times_.at(reads_++); }};
        RobotEnvironment robot = RobotEnvironment::withoutInput();
        ToolServices services{.dialogs = dialogs_, .robot = robot, .options = {}};
        return runTool(toolEntry(ToolId::HSUD), env, services);
    }

    test::TempFolder folder_;
    test::WorkingDirectory cwd_;
    std::unique_ptr<JobLog> log_;
    test::ScriptedDialogs dialogs_;
    std::vector<std::chrono::system_clock::time_point> times_{localTime(9, 15, 2) + 120us,
                                                              localTime(9, 15, 7)};
    std::size_t reads_ = 0;
};

TEST_F(HsudJob, SuccessRecordUnderTheHsudPath) {
    fs::copy_file(kFixtures / "port_codes.xlsx", folder_.path() / "port_codes.xlsx");
    fs::copy_file(kFixtures / "hsud_realistic.xls", folder_.path() / "SUD.FEOC.2021.xls");
    dialogs_.answerFile((folder_.path() / "SUD.FEOC.2021.xls").string());

    const JobOutcome outcome = run();

    ASSERT_TRUE(outcome.succeeded) << outcome.cause;
    EXPECT_EQ(outcome.path, "Job_Details/Excel_Automation/HSUD/0xabcd/");
    const json expected = json::parse(R"({
        "Status": "Success",
        "Process Started at": "2021-03-04 09:15:02.000120",
        "Process Ended at": "2021-03-04 09:15:07",
        "File Name ": "SUD",
        "Number Of Lines Processed": 10,
        "Location mismatches": {"Port Of Loading": 3, "Port Of Destination": 2}})");
    EXPECT_EQ(outcome.record, expected);
    EXPECT_TRUE(outcome.record["Number Of Lines Processed"].is_number_integer());
    EXPECT_TRUE(outcome.record["Location mismatches"]["Port Of Destination"].is_number_integer());

    const auto journaled = log_->latest(10, false);
    ASSERT_EQ(journaled.size(), 1u);
    EXPECT_EQ(journaled[0].path, outcome.path);
    EXPECT_EQ(journaled[0].record, expected);
    EXPECT_EQ(dialogs_.transcript().back(), "box information Process Status: Process Completed");
}

TEST_F(HsudJob, MissingPortTableIsAFailureRecordAndTheErrorBox) {
    fs::copy_file(kFixtures / "hsud_base.xlsx", folder_.path() / "SUD.xlsx");
    dialogs_.answerFile((folder_.path() / "SUD.xlsx").string());

    const JobOutcome outcome = run();

    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.cause.find("port_codes.xlsx"), std::string::npos) << outcome.cause;
    EXPECT_EQ(outcome.path, "Job_Details/Excel_Automation/HSUD/0xabcd/");
    EXPECT_EQ(outcome.record, json::parse(R"({"Status": "Fail",
        "Process Ended at": "2021-03-04 09:15:07",
        "Error": "Couldnt find the correct excel file "})"));
    EXPECT_EQ(dialogs_.transcript(),
              (std::vector<std::string>{"owner centred", "ask Select HSUD Excel Sheet",
                                        "job box error Error: Invalid Excel File"}));
    EXPECT_EQ(folder_.fileNames(), (std::vector<std::string>{"SUD.xlsx", "journal.sqlite"}));
}

}  // namespace
}  // namespace ratedesk
