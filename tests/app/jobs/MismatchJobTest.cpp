// The HSUD and OOCL entries of the tool table, the converters that count
// location mismatches, run as jobs on real sheets.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/jobs/ConverterJob.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Lines = std::vector<std::string>;

// Copies real carrier sheets into a temporary folder, answers the file dialog with one of them and
// runs the tool's job, then compares the record and the whole dialog transcript. Two tables drive
// two parameterised suites: sheets that convert, and sheets whose job fails early. A row holds
// both the input and what is expected of it, so a further case is a further row. The tool reaches
// the ConverterJob base through the constructor, and the dialog must have its answer before run is
// called.
const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR);

// A realistic sheet of each carrier and the record and boxes its job makes.
struct RealisticSheet {
    // Also the last part of the test's name, so it must be unique in the table and made of
    // characters GoogleTest accepts there, such as letters and digits.
    const char* name;
    ToolId tool;
    fs::path fixtures;
    const char* fixture;
    // The name the copy gets in the test's folder, and so the one the job sees, unlike fixture,
    // which is the name it is copied from.
    const char* file;
    const char* recordPath;
    // The chosen file's name up to its first dot: SUD.FEOC.2021.xls gives SUD, not SUD.FEOC.2021.
    const char* fileName;  // the record's "File Name "
    int lines;
    // The record lists loading before destination, the warning box the other way round: 3 here and
    // 2 below give "2 POD mismatches and 3 POL mismatches".
    int polMismatches;
    int podMismatches;
    Lines transcript;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const RealisticSheet& c, std::ostream* os) { *os << c.name; }

// The success record of the row's job, at ConverterJob's clock.
json successRecord(const RealisticSheet& c) {
    // A braced list becomes a JSON object when each element is a pair starting with a string, and
    // that holds for the nested mismatches too. The blank at the end of "File Name " belongs to
    // the key.
    return {{"Status", "Success"},
            {"Process Started at", "2021-03-04 09:15:02.000120"},
            {"Process Ended at", "2021-03-04 09:15:07"},
            {"File Name ", c.fileName},
            {"Number Of Lines Processed", c.lines},
            {"Location mismatches",
             {{"Port Of Loading", c.polMismatches}, {"Port Of Destination", c.podMismatches}}}};
}

// Built from kFixtures, which must therefore be defined above. The OOCL row ends with one box more
// than HSUD's; its 24 refused rows exceed the 19 lines processed, so the two figures count
// different things.
const RealisticSheet kRealisticSheets[] = {
    {.name = "HSUD",
     .tool = Carrier::HSUD,
     .fixtures = kFixtures / "hsud",
     .fixture = "hsud_realistic.xls",
     .file = "SUD.FEOC.2021.xls",
     .recordPath = "Job_Details/Excel_Automation/HSUD/0xabcd/",
     .fileName = "SUD",
     .lines = 10,
     .polMismatches = 3,
     .podMismatches = 2,
     .transcript = {"owner centred", "ask Select HSUD Excel Sheet",
                    "box warning Warning: 2 POD mismatches and 3 POL mismatches found",
                    "box information Process Status: Process Completed"}},
    {.name = "OOCL",
     .tool = Carrier::OOCL,
     .fixtures = kFixtures / "oocl",
     .fixture = "oocl_realistic.xlsx",
     .file = "OOCL.SB.2021.xlsx",
     .recordPath = "Job_Details/Excel_Automation/OOCL/0xabcd/",
     .fileName = "OOCL",
     .lines = 19,
     .polMismatches = 9,
     .podMismatches = 3,
     .transcript = {"owner centred", "ask Select OOCL excel file",
                    "box warning Warning: 3 POD mismatches and 9 POL mismatches found",
                    "box information Process Status: Process Completed",
                    "box warning Import Check: 24 rows would be refused by the import"}},
};

class RealisticSheetJob : public test::ConverterJob,
                          public testing::WithParamInterface<RealisticSheet> {
  protected:
    // GetParam is a static member, so it can be called here although the WithParamInterface base
    // is constructed after ConverterJob.
    RealisticSheetJob() : ConverterJob(GetParam().tool) {}
};

TEST_P(RealisticSheetJob, SuccessRecordUnderTheCarriersPath) {
    const RealisticSheet& c = GetParam();
    // The port table has to lie beside the sheet under exactly this name; HsudWithoutPortTable
    // below shows the job failing without it.
    fs::copy_file(c.fixtures / "port_codes.xlsx", folder_.path() / "port_codes.xlsx");
    fs::copy_file(c.fixtures / c.fixture, folder_.path() / c.file);
    dialogs_.answerFile((folder_.path() / c.file).string());

    const JobOutcome outcome = run();

    ASSERT_TRUE(outcome.succeeded) << outcome.cause;
    EXPECT_EQ(outcome.path, c.recordPath);
    const json expected = successRecord(c);
    EXPECT_EQ(outcome.record, expected);
    EXPECT_TRUE(outcome.record["Number Of Lines Processed"].is_number_integer());
    EXPECT_TRUE(outcome.record["Location mismatches"]["Port Of Destination"].is_number_integer());

    const auto journaled = log_->latest(10, false);
    ASSERT_EQ(journaled.size(), 1u);
    EXPECT_EQ(journaled[0].path, outcome.path);
    EXPECT_EQ(journaled[0].record, expected);
    // The whole transcript is compared in order, so an extra box, a missing one or a swapped pair
    // fails the test.
    EXPECT_EQ(dialogs_.transcript(), c.transcript);
}

INSTANTIATE_TEST_SUITE_P(Carriers, RealisticSheetJob, testing::ValuesIn(kRealisticSheets),
                         [](const auto& info) { return std::string(info.param.name); });

// A sheet whose job fails before anything is converted, and the boxes and
// files it leaves.
struct FailedSheet {
    const char* name;
    ToolId tool;
    std::vector<std::pair<fs::path, const char*>> copies;  // fixture, name in the folder
    const char* file;                                      // the one chosen
    // Searched for as a part of the cause, so the wording around it is free to change.
    const char* cause;                                     // the failure's cause holds this
    const char* recordPath;
    Lines transcript;
    // Everything in the folder after the run, compared as an ordered list; the rows put capitals
    // before small letters, as in SUD.xlsx before journal.sqlite.
    Lines fileNames;
};

// The first row leaves the port table out of its copies on purpose, and its cause must name that
// file. The second supplies the table, so that the sheet's format is what fails.
const FailedSheet kFailedSheets[] = {
    {.name = "HsudWithoutPortTable",
     .tool = Carrier::HSUD,
     .copies = {{kFixtures / "hsud" / "hsud_base.xlsx", "SUD.xlsx"}},
     .file = "SUD.xlsx",
     .cause = "port_codes.xlsx",
     .recordPath = "Job_Details/Excel_Automation/HSUD/0xabcd/",
     .transcript = {"owner centred", "ask Select HSUD Excel Sheet",
                    "job box error Error: Invalid Excel File"},
     .fileNames = {"SUD.xlsx", "journal.sqlite"}},
    // The legacy format cannot give the merged cells.
    {.name = "OoclLegacyXls",
     .tool = Carrier::OOCL,
     .copies = {{kFixtures / "oocl" / "port_codes.xlsx", "port_codes.xlsx"},
                {kFixtures / "oocl" / "oocl_realistic.xls", "OOCL.xls"}},
     .file = "OOCL.xls",
     .cause = "expected an OOXML workbook",
     .recordPath = "Job_Details/Excel_Automation/OOCL/0xabcd/",
     .transcript = {"owner centred", "ask Select OOCL excel file",
                    "job box error Error: Invalid Excel File"},
     .fileNames = {"OOCL.xls", "journal.sqlite", "port_codes.xlsx"}},
};

void PrintTo(const FailedSheet& c, std::ostream* os) { *os << c.name; }

class FailedSheetJob : public test::ConverterJob, public testing::WithParamInterface<FailedSheet> {
  protected:
    FailedSheetJob() : ConverterJob(GetParam().tool) {}
};

TEST_P(FailedSheetJob, IsAFailureRecordAndTheErrorBox) {
    const FailedSheet& c = GetParam();
    for (const auto& [fixture, name] : c.copies) fs::copy_file(fixture, folder_.path() / name);
    dialogs_.answerFile((folder_.path() / c.file).string());

    const JobOutcome outcome = run();

    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.cause.find(c.cause), std::string::npos) << outcome.cause;
    EXPECT_EQ(outcome.path, c.recordPath);
    // The time is the clock's second reading, 09:15:07; the start is read first but has no place
    // in a failure record.
    EXPECT_EQ(outcome.record, json::parse(R"({"Status": "Fail",
        "Process Ended at": "2021-03-04 09:15:07",
        "Error": "Couldnt find the correct excel file "})"));
    EXPECT_EQ(dialogs_.transcript(), c.transcript);
    // A converted workbook left behind by the failed job would show up here as an extra name.
    EXPECT_EQ(folder_.fileNames(), c.fileNames);
}

INSTANTIATE_TEST_SUITE_P(Carriers, FailedSheetJob, testing::ValuesIn(kFailedSheets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ratedesk
