// ratedesk convert hsud and convert oocl, the converters that count location
// mismatches, run as a separate process in a folder holding port_codes.xlsx.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TextPatterns.h"

namespace {

using nlohmann::json;
using ratedesk::test::ProgramRun;
using Lines = std::vector<std::string>;

// Runs the hsud and oocl converters as child processes and checks how location texts that cannot
// be resolved are reported: as counts in the job record, as a warning on stderr and as a list
// beside the record. The parameterised tests take one table row per case, and the row's carrier
// selects the fixture folder. Each test copies port_codes.xlsx into the work folder before
// converting, except the case that checks the failure without it. One table holds sheets that
// convert with mismatches, the other jobs that fail with exit code 1 and write nothing.
const auto kTimestamp = ratedesk::test::IsTimestampText();

// A test in the fixture folder of its case's carrier.
template <typename Case>
class InCarrierFolder : public ratedesk::test::CommandFolder,
                        public testing::WithParamInterface<Case> {
  protected:
    // GetParam is static and googletest sets the parameter before it builds the fixture, so it can
    // be used here although the WithParamInterface base is not constructed yet. Each Case type
    // needs a member named carrier.
    InCarrierFolder() : CommandFolder(this->GetParam().carrier) {}
};

// A realistic sheet of each carrier: its record, its unresolved texts, its
// boxes as stderr lines.
struct RealisticSheet {
    const char* carrier;  // "convert NAME" and the fixture folder
    const char* fixture;
    // The name the fixture gets in the work folder; the output names and the record's file name
    // derive from it.
    const char* file;
    const char* recordPath;
    // The whole of stderr, compared exactly, so a line added to or missing from the output fails
    // the case.
    const char* err;
    // The part of the file name before the first dot: SUD.FEOC.xls gives SUD.
    const char* fileName;
    int lines;
    const char* mismatches;
    // Larger counts come first, and in the hsud sheet equal counts follow in alphabetical order.
    // The counts add up to the mismatches: 2 + 1 + 1 + 1 = 5, which is 3 for loading plus 2 for
    // destination.
    const char* unresolved;
    Lines files;
};

// The json delimiter on the raw strings matters: a text such as "Perth (AU)" holds a closing
// bracket followed by a quote, which would end a plain raw string early.
const RealisticSheet kRealisticSheets[] = {
    {.carrier = "hsud",
     .fixture = "hsud_realistic.xls",
     .file = "SUD.FEOC.xls",
     .recordPath = "Job_Details/Excel_Automation/HSUD/",
     .err = "Warning: 2 POD mismatches and 3 POL mismatches found\n"
            "Process Status: Process Completed\n",
     .fileName = "SUD",
     .lines = 10,
     .mismatches = R"({"Port Of Loading": 3, "Port Of Destination": 2})",
     .unresolved = R"json([
        {"text": "Hong Kong, Xiamen", "count": 2},
        {"text": "Adelaide, Fremantle (AU)", "count": 1
},
        {"text": "Lianyungang", "count": 1},
        {"text": "Perth (AU)", "count": 1}])json",
     .files = {"SUD.FEOC.xls", "SUD_CubicValues.xls", "SUD_Filled.xls", "port_codes.xlsx"}},
    {.carrier = "oocl",
     .fixture = "oocl_realistic.xlsx",
     .file = "OOCL.SB.xlsx",
     .recordPath = "Job_Details/Excel_Automation/OOCL/",
     .err = "Warning: 3 POD mismatches and 9 POL mismatches found\n"
            "Process Status: Process Completed\n"
            "Import Check: 24 rows would be refused by the import\n",
     .fileName = "OOCL",
     .lines = 19,
     .mismatches = R"({"Port Of Loading": 9, "Port Of Destination": 3})",
     .unresolved = R"json([
        {"text": "Xiamen", "count": 9},
        {"text": "adl", "count": 3}])json",
     .files = {"OOCL.SB.xlsx", "OOCL_CubicValues.xls", "OOCL_Filled.xls", "port_codes.xlsx"}},
};

class ConvertRealisticSheet : public InCarrierFolder<RealisticSheet> {};

TEST_P(ConvertRealisticSheet, PrintsPathRecordAndUnresolvedAndTheWarningLine) {
    const RealisticSheet& c = GetParam();
    copyIn("port_codes.xlsx", "port_codes.xlsx");
    const ProgramRun run = convert(c.carrier, c.fixture, c.file);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    EXPECT_EQ(run.err, c.err);
    const json out = json::parse(run.out);
    EXPECT_THAT(out.at("path").get<std::string>(),
                ratedesk::test::IsRecordPathUnder(std::string(c.recordPath)))
        << out;
    const json& record = out.at("record");
    EXPECT_EQ(record.at("Status"), "Success");
    // The key ends in a space, and the lookup has to match it exactly.
    EXPECT_EQ(record.at("File Name "), c.fileName);
    EXPECT_EQ(record.at("Number Of Lines Processed"), c.lines);
    EXPECT_EQ(record.at("Location mismatches"), json::parse(c.mismatches));
    EXPECT_THAT(record.at("Process Started at").get<std::string>(), kTimestamp);
    EXPECT_THAT(record.at("Process Ended at").get<std::string>(), kTimestamp);
    // The six fields are those checked above; the unresolved list stands beside the record, not in
    // it.
    EXPECT_EQ(record.size(), 6u) << record;
    EXPECT_EQ(out.at("unresolved"), json::parse(c.unresolved));
    EXPECT_EQ(out.at("delivery"), "local") << out;  // no database: the journal is the log
    EXPECT_EQ(workFiles(), c.files);
}

// The generated names become part of the test names, where googletest accepts letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Carriers, ConvertRealisticSheet, testing::ValuesIn(kRealisticSheets),
                         [](const auto& info) { return std::string(info.param.carrier); });

class ConvertHsud : public ratedesk::test::CommandFolder {
  protected:
    ConvertHsud() : CommandFolder("hsud") {}
};

TEST_F(ConvertHsud, EverythingResolvedShowsNoWarningAndAnEmptyList) {
    copyIn("port_codes.xlsx", "port_codes.xlsx");
    const ProgramRun run = convert("hsud", "hsud_base.xlsx", "base.xlsx");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "Process Status: Process Completed\n");
    const json out = json::parse(run.out);
    EXPECT_EQ(out.at("record").at("Location mismatches"),
              json::parse(R"({"Port Of Loading": 0, "Port Of Destination": 0})"));
    // With nothing unresolved the key is still present and holds an empty list; at() would throw
    // if it were left out.
    EXPECT_EQ(out.at("unresolved"), json::array());
}

// A job that fails before converting: the job run's box and the cause, a
// failure record without an unresolved list, and nothing written.
struct FailedJob {
    const char* name;
    const char* carrier;
    bool withPortTable;
    const char* fixture;
    const char* file;
    const char* cause;  // a part of the line after the box
    const char* recordPath;
    Lines files;
};

// The values are positional and must follow the field order of FailedJob. The oocl case does have
// the port table, so its failure comes from the legacy file format alone.
const FailedJob kFailedJobs[] = {
    {"HsudMissingPortTable",
     "hsud",
     false,
     "hsud_base.xlsx",
     "base.xlsx",
     "port_codes.xlsx",
     "Job_Details/Excel_Automation/HSUD/",
     {"base.xlsx"}},
    {"OoclLegacyXls",
     "oocl",
     true,
     "oocl_realistic.xls",
     "OOCL.xls",
     "expected an OOXML workbook (.xlsx)",
     "Job_Details/Excel_Automation/OOCL/",
     {"OOCL.xls", "port_codes.xlsx"}},
};

class ConvertFailure : public InCarrierFolder<FailedJob> {};

TEST_P(ConvertFailure, FailsAsAJobAndWritesNothing) {
    const FailedJob& c = GetParam();
    if (c.withPortTable) copyIn("port_codes.xlsx", "port_codes.xlsx");
    const ProgramRun run = convert(c.carrier, c.fixture, c.file);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.starts_with("Error: Invalid Excel File\n")) << run.err;
    EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
    // Two line ends mean the box and a cause that stays on one line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    const json out = json::parse(run.out);
    EXPECT_THAT(out.at("path").get<std::string>(),
                ratedesk::test::IsRecordPathUnder(std::string(c.recordPath)));
    EXPECT_EQ(out.at("record").at("Status"), "Fail");
    // Readers can tell a failed job from one that resolved everything: here the key is absent,
    // there the list is empty.
    EXPECT_FALSE(out.contains("unresolved"));
    EXPECT_EQ(workFiles(), c.files);
}

INSTANTIATE_TEST_SUITE_P(Carriers, ConvertFailure, testing::ValuesIn(kFailedJobs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
