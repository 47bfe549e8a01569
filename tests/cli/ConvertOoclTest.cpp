// ratedesk convert oocl, run as a separate process in a folder holding port_codes.xlsx.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TextPatterns.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ratedesk::test::ProgramRun;
using Lines = std::vector<std::string>;

// The success and the failure test share this matcher, so a failed job must print a path under the
// same folder as a completed one.
const auto kOoclPath =
    ratedesk::test::IsRecordPathUnder(std::string("Job_Details/Excel_Automation/OOCL/"));
const auto kTimestamp = ratedesk::test::IsTimestampText();

class ConvertOocl : public ratedesk::test::CommandFolder {
  protected:
    ConvertOocl() : CommandFolder("oocl") {}
};

TEST_F(ConvertOocl, PrintsPathRecordAndUnresolvedAndTheWarningLine) {
    copyIn("port_codes.xlsx", "port_codes.xlsx");
    copyIn("oocl_realistic.xlsx", "OOCL.SB.xlsx");
    const ProgramRun run = ratedesk({"convert", "oocl", "OOCL.SB.xlsx"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Compares the whole of stderr, so an extra line or another order fails. Its 3 and 9 must
    // agree with the record's "Location mismatches" and with the counts under "unresolved" below.
    EXPECT_EQ(run.err,
              "Warning: 3 POD mismatches and 9 POL mismatches found\n"
              "Process Status: Process Completed\n"
              "Import Check: 15 rows would be refused by the import\n");
    const json out = json::parse(run.out);
    EXPECT_THAT(out.at("path").get<std::string>(), kOoclPath) << out;
    const json& record = out.at("record");
    EXPECT_EQ(record.at("Status"), "Success");
    // The trailing space belongs to the key: at() throws without it. The value is the source name
    // up to its first dot, so "OOCL.SB.xlsx" gives "OOCL".
    EXPECT_EQ(record.at("File Name "), "OOCL");
    EXPECT_EQ(record.at("Number Of Lines Processed"), 19);
    EXPECT_EQ(record.at("Location mismatches"),
              json::parse(R"({"Port Of Loading": 9, "Port Of Destination": 3})"));
    EXPECT_THAT(record.at("Process Started at").get<std::string>(), kTimestamp);
    EXPECT_THAT(record.at("Process Ended at").get<std::string>(), kTimestamp);
    // Closes the record: the six keys read above are all it may hold.
    EXPECT_EQ(record.size(), 6u) << record;
    // Arrays compare in order, so "Xiamen" with 9 must come before "adl" with 3.
    EXPECT_EQ(out.at("unresolved"), json::parse(R"json([
        {"text": "Xiamen", "count": 9},
        {"text": "adl", "count": 3}])json"));
    EXPECT_EQ(out.at("delivery"), "local") << out;  // no database: the journal is the log
    EXPECT_EQ(workFiles(), (Lines{"OOCL.SB.xlsx", "OOCL_CubicValues.xls", "OOCL_Filled.xls",
                                  "port_codes.xlsx"}));
}

// The port code table is present here too, so the failure comes from the source's format. The job
// still prints a path and a record with exit code 1, but no "unresolved", and the folder keeps
// just its two inputs.
TEST_F(ConvertOocl, LegacyXlsFailsAsAJobAndWritesNothing) {
    copyIn("port_codes.xlsx", "port_codes.xlsx");
    copyIn("oocl_realistic.xls", "OOCL.xls");
    const ProgramRun run = ratedesk({"convert", "oocl", "OOCL.xls"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.starts_with("Error: Invalid Excel File\n")) << run.err;
    EXPECT_NE(run.err.find("expected an OOXML workbook (.xlsx)"), std::string::npos) << run.err;
    const json out = json::parse(run.out);
    EXPECT_THAT(out.at("path").get<std::string>(), kOoclPath);
    EXPECT_EQ(out.at("record").at("Status"), "Fail");
    EXPECT_FALSE(out.contains("unresolved"));
    EXPECT_EQ(workFiles(), (Lines{"OOCL.xls", "port_codes.xlsx"}));
}

}  // namespace
