// The OOCL entry of the tool table, run as a job on a real sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/ConverterJob.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the OOCL converter as a whole job, once on a workbook it can read and once on one in the
// legacy format. The shared fixture supplies the folder, the scripted dialogs, the journal and
// run(); input files and the dialog's answer must be set up before run() is called. The tests
// compare the returned record and the complete dialog transcript, so a change in wording, order or
// number of boxes fails them.
const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR) / "oocl";

class OoclJob : public test::ConverterJob {
  protected:
    OoclJob() : ConverterJob(ToolId::OOCL) {}
};

TEST_F(OoclJob, SuccessRecordUnderTheOoclPath) {
    fs::copy_file(kFixtures / "port_codes.xlsx", folder_.path() / "port_codes.xlsx");
    // The name has extra dots on purpose: the record keeps only the part before the first one,
    // "OOCL".
    fs::copy_file(kFixtures / "oocl_realistic.xlsx", folder_.path() / "OOCL.SB.2021.xlsx");
    dialogs_.answerFile((folder_.path() / "OOCL.SB.2021.xlsx").string());

    const JobOutcome outcome = run();

    ASSERT_TRUE(outcome.succeeded) << outcome.cause;
    EXPECT_EQ(outcome.path, "Job_Details/Excel_Automation/OOCL/0xabcd/");
    const json expected = json::parse(R"({
        "Status": "Success",
        "Process Started at": "2021-03-04 09:15:02.000120",
        "Process Ended at": "2021-03-04 09:15:07",
        "File Name ": "OOCL",
        "Number Of Lines Processed": 19,
        "Location mismatches": {"Port Of Loading": 9, "Port Of Destination": 3}})");
    EXPECT_EQ(outcome.record, expected);

    const auto journaled = log_->latest(10, false);
    // Stops the test here if the journal is empty, because the lines below index its first entry.
    ASSERT_EQ(journaled.size(), 1u);
    EXPECT_EQ(journaled[0].path, outcome.path);
    EXPECT_EQ(journaled[0].record, expected);
    // The warning gives the same counts as the record but names destinations first: 3 POD, then 9
    // POL. The import check comes after the completion box, and its 15 refused rows neither change
    // the Success status nor appear in the record.
    EXPECT_EQ(dialogs_.transcript(),
              (std::vector<std::string>{
                  "owner centred", "ask Select OOCL excel file",
                  "box warning Warning: 3 POD mismatches and 9 POL mismatches found",
                  "box information Process Status: Process Completed",
                  "box warning Import Check: 15 rows would be refused by the import"}));
}

// The legacy format cannot give the merged cells: a failure record and the error box.
TEST_F(OoclJob, LegacyXlsIsAFailureRecordAndTheErrorBox) {
    // The port table is present, so the workbook's format is the only thing left to make this run
    // fail.
    fs::copy_file(kFixtures / "port_codes.xlsx", folder_.path() / "port_codes.xlsx");
    fs::copy_file(kFixtures / "oocl_realistic.xls", folder_.path() / "OOCL.xls");
    dialogs_.answerFile((folder_.path() / "OOCL.xls").string());

    const JobOutcome outcome = run();

    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.cause.find("expected an OOXML workbook"), std::string::npos) << outcome.cause;
    EXPECT_EQ(outcome.path, "Job_Details/Excel_Automation/OOCL/0xabcd/");
    // The record carries a general error text; the specific reason, that an OOXML workbook was
    // expected, is found only in outcome.cause.
    EXPECT_EQ(outcome.record, json::parse(R"({"Status": "Fail",
        "Process Ended at": "2021-03-04 09:15:07",
        "Error": "Couldnt find the correct excel file "})"));
    EXPECT_EQ(dialogs_.transcript(),
              (std::vector<std::string>{"owner centred", "ask Select OOCL excel file",
                                        "job box error Error: Invalid Excel File"}));
    // Both inputs are still there and only the journal is new, so the failed run left no output
    // workbook behind.
    EXPECT_EQ(folder_.fileNames(),
              (std::vector<std::string>{"OOCL.xls", "journal.sqlite", "port_codes.xlsx"}));
}

}  // namespace
}  // namespace ratedesk
