// The HSUD entry of the tool table, run as a job on a real sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/ConverterJob.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the HSUD converter end to end through the shared job fixture, with real workbooks from the
// fixtures folder as input. Each test first copies its files into the fixture's folder and queues
// the path the file dialog will answer, since run() needs both in place. It then checks what run()
// returned against the dialog transcript, and against the journal or the files left in the folder.
const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR) / "hsud";

class HsudJob : public test::ConverterJob {
  protected:
    HsudJob() : ConverterJob(ToolId::HSUD) {}
};

TEST_F(HsudJob, SuccessRecordUnderTheHsudPath) {
    fs::copy_file(kFixtures / "port_codes.xlsx", folder_.path() / "port_codes.xlsx");
    // The copy's name matters: the record's "File Name " is the part before the first dot, so
    // SUD.FEOC.2021.xls must give "SUD", not "SUD.FEOC.2021".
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
    // JSON equality treats 10 and 10.0 as equal, so the comparison above would let a
    // floating-point count through; the type needs its own check.
    EXPECT_TRUE(outcome.record["Number Of Lines Processed"].is_number_integer());
    EXPECT_TRUE(outcome.record["Location mismatches"]["Port Of Destination"].is_number_integer());

    const auto journaled = log_->latest(10, false);
    ASSERT_EQ(journaled.size(), 1u);
    EXPECT_EQ(journaled[0].path, outcome.path);
    EXPECT_EQ(journaled[0].record, expected);
    EXPECT_EQ(dialogs_.transcript().back(), "box information Process Status: Process Completed");
}

TEST_F(HsudJob, MissingPortTableIsAFailureRecordAndTheErrorBox) {
    // Only the sheet is copied. With no port_codes.xlsx beside it the run has to fail, and the
    // cause must name that file although the record and the box do not.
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
    // The list is exact, so a failed run may add the journal but no half-written output workbook.
    EXPECT_EQ(folder_.fileNames(), (std::vector<std::string>{"SUD.xlsx", "journal.sqlite"}));
}

}  // namespace
}  // namespace ratedesk
