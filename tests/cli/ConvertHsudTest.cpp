// ratedesk convert hsud, run as a separate process in a folder holding port_codes.xlsx.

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

// Runs the hsud conversion as a separate process and checks what it prints and which files it
// leaves. The port table has to lie in the folder the program runs in, so the tests copy it there
// first, except the one that shows its absence failing the job. A finished job prints its path,
// record and unresolved texts as JSON on stdout and its messages on stderr; a failed one prints a
// record without the unresolved list.
const auto kHsudPath =
    ratedesk::test::IsRecordPathUnder(std::string("Job_Details/Excel_Automation/HSUD/"));
// Checks the form of the start and end times, since their values differ from run to run.
const auto kTimestamp = ratedesk::test::IsTimestampText();

class ConvertHsud : public ratedesk::test::CommandFolder {
  protected:
    ConvertHsud() : CommandFolder("hsud") {}
};

TEST_F(ConvertHsud, PrintsPathRecordAndUnresolvedAndTheWarningLine) {
    copyIn("port_codes.xlsx", "port_codes.xlsx");
    // The second dot is deliberate: the record's name and the output names take the part before
    // the first dot, SUD.
    copyIn("hsud_realistic.xls", "SUD.FEOC.xls");
    const ProgramRun run = ratedesk({"convert", "hsud", "SUD.FEOC.xls"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Compared whole, so the order counts too. The warning names destinations (POD) before loading
    // ports (POL), the reverse of the record below.
    EXPECT_EQ(run.err,
              "Warning: 2 POD mismatches and 3 POL mismatches found\n"
              "Process Status: Process Completed\n");
    const json out = json::parse(run.out);
    EXPECT_THAT(out.at("path").get<std::string>(), kHsudPath) << out;
    const json& record = out.at("record");
    EXPECT_EQ(record.at("Status"), "Success");
    // The key really ends in a space; looking it up without the space would throw.
    EXPECT_EQ(record.at("File Name "), "SUD");
    EXPECT_EQ(record.at("Number Of Lines Processed"), 10);
    EXPECT_EQ(record.at("Location mismatches"),
              json::parse(R"({"Port Of Loading": 3, "Port Of Destination": 2})"));
    EXPECT_THAT(record.at("Process Started at").get<std::string>(), kTimestamp);
    EXPECT_THAT(record.at("Process Ended at").get<std::string>(), kTimestamp);
    // Together with the lookups above this fixes the record's members: an added one fails here.
    EXPECT_EQ(record.size(), 6u) << record;
    // The counts 2, 1, 1 and 1 add up to the 5 mismatches of the record (3 loading, 2
    // destination). JSON arrays compare in order, so the highest count must come first.
    EXPECT_EQ(out.at("unresolved"), json::parse(R"json([
        {"text": "Hong Kong, Xiamen", "count": 2},
        {"text": "Adelaide, Fremantle (AU)", "count": 1
},
        {"text": "Lianyungang", "count": 1},
        {"text": "Perth (AU)", "count": 1}])json"));
    EXPECT_EQ(workFiles(),
              (Lines{"SUD.FEOC.xls", "SUD_CubicValues.xls", "SUD_Filled.xls", "port_codes.xlsx"}));
}

TEST_F(ConvertHsud, EverythingResolvedShowsNoWarningAndAnEmptyList) {
    copyIn("port_codes.xlsx", "port_codes.xlsx");
    copyIn("hsud_base.xlsx", "base.xlsx");
    const ProgramRun run = ratedesk({"convert", "hsud", "base.xlsx"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "Process Status: Process Completed\n");
    const json out = json::parse(run.out);
    EXPECT_EQ(out.at("record").at("Location mismatches"),
              json::parse(R"({"Port Of Loading": 0, "Port Of Destination": 0})"));
    // The list is present but empty. That differs from a failed job, where the key is missing
    // altogether.
    EXPECT_EQ(out.at("unresolved"), json::array());
}

TEST_F(ConvertHsud, MissingPortTableFailsAsAJobAndWritesNothing) {
    // The port table is left out on purpose; the workbook is the same one that converts without
    // mismatches in the test above.
    copyIn("hsud_base.xlsx", "base.xlsx");
    const ProgramRun run = ratedesk({"convert", "hsud", "base.xlsx"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.starts_with("Error: Invalid Excel File\n")) << run.err;
    EXPECT_NE(run.err.find("port_codes.xlsx"), std::string::npos) << run.err;
    // Two line ends mean two lines, the error box and the cause, so neither a warning nor a status
    // line may follow.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    const json out = json::parse(run.out);
    EXPECT_THAT(out.at("path").get<std::string>(), kHsudPath);
    EXPECT_EQ(out.at("record").at("Status"), "Fail");
    EXPECT_FALSE(out.contains("unresolved"));
    // The input alone remains, so the failure must leave no partly written output.
    EXPECT_EQ(workFiles(), Lines{"base.xlsx"});
}

}  // namespace
