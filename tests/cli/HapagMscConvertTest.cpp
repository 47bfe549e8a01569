// ratedesk convert hapag / msc, run as a separate process in a folder of its
// own that holds the port-code table.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TextPatterns.h"

namespace {

using nlohmann::json;
using ratedesk::test::ProgramRun;

// Fixtures named by their carrier's folder.
using CarrierCommand = ratedesk::test::CommandFolder;

// Runs the two carrier conversions end to end and compares exit code, JSON on standard output,
// error stream and the files left in the work folder. A test puts its fixtures in place first,
// then converts; leaving out the port-code table is how the HAPAG failure is brought about. The
// MSC tests then run the log command in the same folder, to see that the conversion left nothing
// in the journal.
const auto kTimestamp = ratedesk::test::IsTimestampText();

TEST_F(CarrierCommand, HapagPrintsItsRecordAndTheUnresolvedPorts) {
    copyIn("hapag/port_codes.xlsx", "port_codes.xlsx");
    const ProgramRun run = convert("hapag", "hapag/hapag_rates.xlsx", "asia rates.old.xlsx");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const json out = json::parse(run.out);
    EXPECT_THAT(
        out.at("path").get<std::string>(),
        ratedesk::test::IsRecordPathUnder(std::string("Job_Details/Excel_Automation/HAPAG/")));
    const json& record = out.at("record");
    EXPECT_EQ(record.at("Status"), "Success");
    EXPECT_EQ(record.at("File Name "), "asia rates");
    EXPECT_EQ(record.at("Number Of Lines Processed"), 11);
    EXPECT_THAT(record.at("Process Started at").get<std::string>(), kTimestamp);
    EXPECT_THAT(record.at("Process Ended at").get<std::string>(), kTimestamp);
    EXPECT_EQ(record.size(), 5u) << "no \"Location mismatches\" in the HAPAG record: " << record;
    EXPECT_EQ(out.at("unresolved"), json::parse(R"([{"text": " Ningbo", "count": 3},
        {"text": "Xyz", "count": 1}, {"text": "Qingdao,", "count": 1}])"));
    EXPECT_EQ(run.err,
              "Warning: 5 POL mismatches found\nProcess Status: Process Completed\n"
              "Import Check: 8 rows would be refused by the import\n");
    EXPECT_EQ(workFiles(),
              (std::vector<std::string>{"asia rates.old.xlsx", "asia rates_CubicValues.xls",
                                        "asia rates_Filled.xls", "port_codes.xlsx"}));
}

TEST_F(CarrierCommand, HapagFailureIsTheJobRunsErrorBoxAndFailureRecord) {
    // no port_codes.xlsx beside it
    const ProgramRun run = convert("hapag", "hapag/hapag_rates.xlsx", "hapag.xlsx");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.starts_with("Error: Invalid Excel File\n")) << run.err;
    EXPECT_NE(run.err.find("port_codes.xlsx"), std::string::npos) << run.err;
    const json out = json::parse(run.out);
    EXPECT_EQ(out.at("record").at("Status"), "Fail");
    EXPECT_EQ(out.at("record").at("Error"), "Couldnt find the correct excel file ");
    EXPECT_EQ(workFiles(), std::vector<std::string>{"hapag.xlsx"});
}

TEST_F(CarrierCommand, MscPrintsNoRecordAndJournalsNothing) {
    copyIn("msc/port_codes.xlsx", "port_codes.xlsx");
    const ProgramRun run = convert("msc", "msc/msc_rates.xls", "msc.xls");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json out = json::parse(run.out);
    EXPECT_TRUE(out.at("record").is_null());
    EXPECT_TRUE(out.at("unresolved").is_array()) << out;
    // Two keys mean record and unresolved alone; the path a HAPAG result carries is absent.
    EXPECT_EQ(out.size(), 2u) << out;
    EXPECT_EQ(run.err,
              "Process Status: Process Completed\n"
              "Import Check: 6 rows would be refused by the import\n");
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"ms_Cubicval.xlsx", "ms_Filled.xlsx",
                                                     "msc.xls", "port_codes.xlsx"}));
    const ProgramRun listed = ratedesk({"log"});
    // Checked first, since a log command that failed could also print nothing.
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, "");
}

// Its own box, not the job run's, then the cause; exit code 1.
TEST_F(CarrierCommand, MscFailureShowsItsOwnBoxAndExitsWithOne) {
    copyIn("msc/port_codes.xlsx", "port_codes.xlsx");
    const ProgramRun run = convert("msc", "msc/msc_no_heading_on_sixth.xlsx", "msc.xlsx");
    EXPECT_EQ(run.exitCode, 1);
    // After a failure the unresolved list is absent too, where a successful MSC run prints one
    // even though the record is null.
    EXPECT_EQ(json::parse(run.out), json::parse(R"({"record": null})"));
    EXPECT_EQ(run.err,
              "Process Status: Error File Type\n"
              "sheet \"Asia-Med\": no cell holds \"Port(s) of load\", so the rate lines cannot "
              "be found\n");
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"msc.xlsx", "port_codes.xlsx"}));
    const ProgramRun listed = ratedesk({"log"});
    EXPECT_EQ(listed.out, "");
}

}  // namespace
