// ratedesk convert, run as a separate process in a folder of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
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

// Runs the convert command as a child process, mostly on Hyundai sheets, and checks exit code,
// stderr, the JSON record and the files written. A conversion that works exits with 0 and leaves
// two new workbooks beside the source, while a job that fails exits with 1 and still prints a
// record. Wrong arguments exit with 2, print the usage and leave stdout empty. The fixture names
// the folder that sample sheets are copied from, and the log command, run after a conversion,
// shows that the record was stored.
class ConvertCommand : public ratedesk::test::CommandFolder {
  protected:
    ConvertCommand() : CommandFolder("hyundai") {}
};

const auto kHyundaiPath =
    ratedesk::test::IsRecordPathUnder(std::string("Job_Details/Excel_Automation/Hyundai/"));
const auto kTimestamp = ratedesk::test::IsTimestampText();

TEST_F(ConvertCommand, HyundaiSuccessPrintsThePathAndTheRecord) {
    // The source name has two dots, and the part before the first one, HMM, becomes both the
    // record's key and the start of the output names.
    const ProgramRun run = convert("hyundai", "hyundai_rates.xls", "HMM.2021.xls");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const json out = json::parse(run.out);
    EXPECT_THAT(out.at("path").get<std::string>(), kHyundaiPath) << out;
    const json& record = out.at("record");
    ASSERT_EQ(record.size(), 1u) << record;
    const json& job = record.at("HMM");
    EXPECT_EQ(job.at("Status"), "Success");
    EXPECT_EQ(job.at("Number Of Lines"), 21);
    // The comparison above would also accept 21.0, since the JSON library compares numbers by
    // value; this pins the stored type.
    EXPECT_TRUE(job.at("Number Of Lines").is_number_integer());
    EXPECT_TRUE(job.at("Execution Time ").is_number());
    EXPECT_THAT(job.at("Process Started at").get<std::string>(), kTimestamp);
    EXPECT_THAT(job.at("Process Ended at").get<std::string>(), kTimestamp);
    // The five fields are the ones checked above, so a new field in the record has to be added
    // here as well.
    EXPECT_EQ(job.size(), 5u) << job;

    EXPECT_EQ(workFiles(),
              (std::vector<std::string>{"HMM.2021.xls", "HMM_CubicValues.xls", "HMM_Filled.xls"}));
    // The sheet's own lower-case "cnsha" stays in Origin, which the import refuses.
    EXPECT_EQ(run.err,
              "Process Status: Process Completed\n"
              "Import Check: 3 rows would be refused by the import\n");

    // The same record went into the job log, kept locally without a database.
    const ProgramRun listed = ratedesk({"log"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // Parsing the whole output as one JSON value also shows that the log holds a single entry,
    // because text after the first value would throw.
    const json entry = json::parse(listed.out);
    EXPECT_EQ(entry.at("path"), out.at("path"));
    EXPECT_EQ(entry.at("record"), record);
}

TEST_F(ConvertCommand, HyundaiFailurePrintsTheErrorBoxTheCauseAndTheFailureRecord) {
    const ProgramRun run = convert("hyundai", "hyundai_bad_routing.xlsx", "bad.xlsx");
    EXPECT_EQ(run.exitCode, 1);

    std::istringstream err(run.err);
    std::string first, cause, rest;
    std::getline(err, first);
    std::getline(err, cause);
    // Reading up to a null character takes in all that is left, line ends included, so anything
    // after the second line shows up in rest.
    std::getline(err, rest, '\0');
    EXPECT_EQ(first, "Error: Invalid Excel File");
    EXPECT_NE(cause.find("K10"), std::string::npos) << cause;
    EXPECT_NE(cause.find("HMM AUEC"), std::string::npos) << cause;
    EXPECT_EQ(rest, "") << "printed more than the box and the cause";

    const json out = json::parse(run.out);
    EXPECT_THAT(out.at("path").get<std::string>(), kHyundaiPath) << out;
    // A failure record is flat, whereas a successful one is nested under the file's name, so
    // Status is read directly here.
    const json& record = out.at("record");
    EXPECT_EQ(record.at("Status"), "Fail");
    EXPECT_EQ(record.at("Error"), "Couldnt find the correct excel file ");
    EXPECT_THAT(record.at("Process Ended at").get<std::string>(), kTimestamp);
    EXPECT_EQ(record.size(), 3u) << record;
    EXPECT_EQ(workFiles(), std::vector<std::string>{"bad.xlsx"});
}

// A cell text with a line break in it must not split the cause over lines.
TEST_F(ConvertCommand, CauseStaysOneLineWhenTheCellHoldsALineBreak) {
    const ProgramRun run = convert("hyundai", "hyundai_routing_line_break.xlsx", "HMM.xlsx");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "Error: Invalid Excel File\n"
              "sheet \"HMM AUEC\": cell K10: expected routing text whose last word is the Via "
              "location, found the text \" \\n \"\n");
    EXPECT_EQ(workFiles(), std::vector<std::string>{"HMM.xlsx"});
}

TEST_F(ConvertCommand, MissingFileFailsAsAJob) {
    // No file is copied in first, and the missing source counts as a failed job with a record, not
    // as a usage error.
    const ProgramRun run = ratedesk({"convert", "hyundai", "nowhere.xls"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.starts_with("Error: Invalid Excel File\n")) << run.err;
    EXPECT_EQ(json::parse(run.out).at("record").at("Status"), "Fail");
}

#ifndef _WIN32
// A source that is a link to one of its own output names would be replaced
// by that output: refused, the file behind the link left as it was.
TEST_F(ConvertCommand, ASourceLinkedToItsOwnOutputIsRefused) {
    // The workbook itself carries the name HMM_CubicValues.xls, which is what converting HMM.xls
    // would write. The link makes source and output one file under two names.
    const fs::path real = copyIn("hyundai_rates.xls", "HMM_CubicValues.xls");
    fs::create_symlink("HMM_CubicValues.xls", work_ / "HMM.xls");
    const std::string before = ratedesk::test::fileText(real);
    const ProgramRun run = ratedesk({"convert", "hyundai", "HMM.xls"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("the output HMM_CubicValues.xls would replace the input HMM.xls"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ratedesk::test::fileText(real), before);
    // HMM_Filled.xls is absent, so the other output was not written either before the refusal.
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"HMM.xls", "HMM_CubicValues.xls"}));
}
#endif

// Every tool command and carrier comes from the one tool table.
TEST_F(ConvertCommand, HelpAndVersionGoToStdout) {
    const ProgramRun help = ratedesk({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    // Each entry is searched for on its own, so the order and the layout of the help text may
    // change freely.
    for (const char* line :
         {"ratedesk convert hyundai FILE", "ratedesk convert oocl FILE",
          "ratedesk convert hsud FILE", "ratedesk convert hapag FILE", "ratedesk convert msc FILE",
          "ratedesk compare OLD NEW", "ratedesk feed FILE", "ratedesk dump FILE", "ratedesk log"})
        EXPECT_NE(help.out.find(line), std::string::npos) << line << " missing from\n" << help.out;

    const ProgramRun version = ratedesk({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_THAT(version.out, ratedesk::test::IsVersionLine());
}

TEST_F(ConvertCommand, UnknownCarrierListsTheKnownOnes) {
    const ProgramRun run = ratedesk({"convert", "maersk", "x.xls"});
    EXPECT_EQ(run.exitCode, 2);
    // The list of carriers is matched in order, so adding or moving one means changing this text.
    EXPECT_NE(run.err.find("unknown carrier maersk (known: hyundai, oocl, hsud, hapag, msc)"),
              std::string::npos)
        << run.err;
}

TEST_F(ConvertCommand, UsageErrors) {
    // The last case shows that an option given twice is refused. The named files do not exist, yet
    // the code is 2, so the arguments are checked before the source is opened.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"convert"},
          {"convert", "hyundai"},
          {"convert", "maersk", "x.xls"},
          {"convert", "hyundai", "a.xls", "--json", "--json"}}) {
        const ProgramRun run = ratedesk(args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage:"), std::string::npos);
    }
}

}  // namespace
