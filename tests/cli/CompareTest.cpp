// ratedesk compare, run as a separate process in a folder of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandFolder.h"
#include "tests/support/HyundaiWorkbook.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TextPatterns.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ratedesk::test::HyundaiRow;
using ratedesk::test::ProgramRun;

// Runs the compare command as a child process on two small workbooks and checks what a caller can
// see of it: exit code, stderr, the JSON on stdout, the files in the work folder and the job log.
// SetUp writes an older and a newer workbook for each test, two rates apart. Exit code 0 goes with
// the updated workbooks, 1 with a refusal or a failed job, and 2 with wrong arguments. Several
// tests compare the file list, and some the file bytes, with a snapshot, which has to be taken
// after the test's own files are in place.
class CompareCommand : public ratedesk::test::CommandFolder {
  protected:
    void SetUp() override {
        const std::vector<HyundaiRow> jan{{std::string("CNSHA"), {900.0, 1000.0, 1050.0}},
                                          {std::string("KRPUS"), {700.0, 1300.0, 1350.0}}};
        std::vector<HyundaiRow> feb = jan;
        // Index 1 is the 40Gp rate and index 0 the 20Gp rate: CNSHA goes from 1000 to 1100 and
        // KRPUS from 700 to the text 750. The other four rates stay equal and must not appear as
        // updates.
        feb[0].rates[1] = 1100.0;
        feb[1].rates[0] = std::string("750");
        // The name has two dots. The job is keyed by the part before the first dot, "old rates",
        // and the outputs take the second part as their extension, as in "old
        // rates_Filled_updated.final".
        ratedesk::test::writeHyundaiWorkbook(work_ / "old rates.final.xls", jan);
        ratedesk::test::writeHyundaiWorkbook(work_ / "feb.xls", feb);
    }
};

const auto kRecordPath =
    ratedesk::test::IsRecordPathUnder(std::string("Job_Details/Ratesheet_Updates/"));

TEST_F(CompareCommand, PrintsThePathAndTheRecordOfTheChanges) {
    const ProgramRun run = ratedesk({"compare", "old rates.final.xls", "feb.xls"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "Process Status: Process Completed\n");

    const json out = json::parse(run.out);
    EXPECT_THAT(out.at("path").get<std::string>(), kRecordPath) << out;
    // at() throws on a missing key, so a record filed under another name fails the test here.
    const json& job = out.at("record").at("old rates");
    EXPECT_EQ(job.at("Status"), "Successfull");
    // Rates keep their cell type: the text 750 stays a string.
    EXPECT_EQ(job.at("Updates"), json::parse(R"({
        "1": {"Origin": "CNSHA", "Destination": "AUEC", "Cubic_Value": "40Gp",
              "Old_Rate": 1000.0, "New_Rate": 1100.0},
        "2": {"Origin": "KRPUS", "Destination": "AUEC", "Cubic_Value": "20Gp",
              "Old_Rate": 700.0, "New_Rate": "750"}})"));
    // The list is compared whole and in sorted order, so an extra file left behind, such as a
    // temporary one, fails the test too.
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"feb.xls", "old rates.final.xls",
                                                     "old rates_CubicValues_updated.final",
                                                     "old rates_Filled_updated.final"}));

    // A second process can know the record only through what the first one stored, so this
    // compares the printed record with the logged one.
    const ProgramRun listed = ratedesk({"log"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(json::parse(listed.out).at("record"), out.at("record"));
}

TEST_F(CompareCommand, ReportOptionWritesThePage) {
    // The option stands before the two file names here and after them in other tests; both orders
    // have to work.
    const ProgramRun run =
        ratedesk({"compare", "--report", "changes.html", "old rates.final.xls", "feb.xls"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "Process Status: Process Completed\n");
    const std::string page = ratedesk::test::fileText(work_ / "changes.html");
    EXPECT_NE(page.find("<strong id=\"old-file\">old rates.final.xls</strong>"), std::string::npos);
    EXPECT_NE(page.find("2 rates changed"), std::string::npos);
}

TEST_F(CompareCommand, FailurePrintsTheErrorBoxTheCauseAndTheFailureRecord) {
    const ProgramRun run = ratedesk({"compare", "old rates.final.xls", "nowhere.xls"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.starts_with("Error: Invalid Excel File\n")) << run.err;
    EXPECT_NE(run.err.find("nowhere.xls"), std::string::npos) << run.err;
    // A failed job still prints its path and record as JSON on stdout, so scripts can read the
    // outcome in the same way as after a success.
    const json out = json::parse(run.out);
    EXPECT_THAT(out.at("path").get<std::string>(), kRecordPath) << out;
    EXPECT_EQ(out.at("record").at("Status"), "Fail");
    // The trailing space belongs to the stored text.
    EXPECT_EQ(out.at("record").at("Error"), "Couldnt find the correct excel file ");
    EXPECT_EQ(out.at("record").size(), 3u);
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"feb.xls", "old rates.final.xls"}));
}

TEST_F(CompareCommand, UsageErrors) {
    // The first element spells out its type because the loop deduces the list's element type from
    // it; the bare braces after it give nothing to deduce from.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"compare"},
                                                 {"compare", "feb.xls"},
                                                 {"compare", "a.xls", "b.xls", "c.xls"},
                                                 {"compare", "a.xls", "b.xls", "--report"},
                                                 {"compare", "a.xls", "b.xls", "--chart"}}) {
        const ProgramRun run = ratedesk(args);
        // Neither a.xls nor b.xls exists in the folder, yet the code is 2 and not 1: the arguments
        // are judged before the files are opened.
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage:"), std::string::npos);
    }
    EXPECT_NE(ratedesk({"--help"}).out.find("ratedesk compare OLD NEW [--report FILE.html]"),
              std::string::npos);
}

// Every way of naming an input as an output is refused before anything is
// written: the inputs stay as they were and no output appears.
TEST_F(CompareCommand, RefusesToWriteOverItsOwnInputs) {
    // Gives an input the very name that the job on "old rates.final.xls" derives for one of its
    // outputs. Being a copy of feb.xls, it is a real workbook, so its content gives no other
    // reason to refuse it.
    fs::copy_file(work_ / "feb.xls", work_ / "old rates_Filled_updated.final");
#ifndef _WIN32
    // The link target is relative to the folder of the link, so it leads to the feb.xls beside it.
    fs::create_symlink("feb.xls", work_ / "link to feb.xls");
#endif
    struct Case {
        std::vector<std::string> args;
        std::string cause;
    };
    const std::string old = "old rates.final.xls";
    // The clash is found by comparing files, not spellings: through "..", through a link on either
    // side, or through letter case on Windows. The message still quotes each name as it was typed.
    // The fifth case has two outputs that meet, the page and a workbook, with no input involved.
    const std::vector<Case> cases = {
        {{"compare", old, "feb.xls", "--report", "feb.xls"},
         "the output feb.xls would replace the input feb.xls"},
        {{"compare", old, "feb.xls", "--report", old},
         "the output " + old + " would replace the input " + old},
        {{"compare", old, "old rates_Filled_updated.final"},
         "the output old rates_Filled_updated.final would replace the input "
         "old rates_Filled_updated.final"},
        {{"compare", old, "feb.xls", "--report", "./sub/../feb.xls"},
         "the output ./sub/../feb.xls would replace the input feb.xls"},
        {{"compare", old, "feb.xls", "--report", "old rates_CubicValues_updated.final"},
         "the outputs old rates_CubicValues_updated.final and "
         "old rates_CubicValues_updated.final are the same file"},
#ifdef _WIN32
        {{"compare", old, "feb.xls", "--report", "FEB.XLS"},
         "the output FEB.XLS would replace the input feb.xls"},
#else
        {{"compare", old, "feb.xls", "--report", "link to feb.xls"},
         "the output link to feb.xls would replace the input feb.xls"},
        {{"compare", old, "link to feb.xls", "--report", "feb.xls"},
         "the output feb.xls would replace the input link to feb.xls"},
#endif
    };
    // Has to exist for "./sub/../feb.xls" to resolve, since POSIX looks up "sub" before it steps
    // back out of it.
    fs::create_directory(work_ / "sub");
    const std::vector<std::string> before = workFiles();
    const std::string oldBytes = ratedesk::test::fileText(work_ / old);
    const std::string febBytes = ratedesk::test::fileText(work_ / "feb.xls");
    const std::string copyBytes =
        ratedesk::test::fileText(work_ / "old rates_Filled_updated.final");
    // The cases share one folder, so checking names and bytes after each run also shows that the
    // next case starts from the same state.
    for (const Case& c : cases) {
        const ProgramRun run = ratedesk(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.cause << "\n" << run.err;
        EXPECT_THAT(run.err, testing::HasSubstr(c.cause)) << c.cause;
        EXPECT_EQ(workFiles(), before) << c.cause;
        EXPECT_EQ(ratedesk::test::fileText(work_ / old), oldBytes) << c.cause;
        EXPECT_EQ(ratedesk::test::fileText(work_ / "feb.xls"), febBytes) << c.cause;
        EXPECT_EQ(ratedesk::test::fileText(work_ / "old rates_Filled_updated.final"), copyBytes)
            << c.cause;
    }
}

// A page that cannot be saved is refused before the job starts: no record,
// no workbooks written.
TEST_F(CompareCommand, ReportThatCannotBeSavedIsRefusedBeforeTheJob) {
    fs::create_directory(work_ / "a-folder");
    struct Case {
        std::string report;
        std::string cause;
    };
    // Three different obstacles: a parent folder that does not exist, a target that is itself a
    // folder, and an empty name.
    const std::vector<Case> cases = {
        {"missing/changes.html",
         "cannot write the rate-change report missing/changes.html: cannot create a file in "
         "the folder missing: No such file or directory"},
        {"a-folder", "cannot write the rate-change report a-folder: Is a directory"},
        {"", "the rate-change report needs a file name"},
    };
    const std::vector<std::string> before = workFiles();
    for (const Case& c : cases) {
        const ProgramRun run =
            ratedesk({"compare", "old rates.final.xls", "feb.xls", "--report", c.report});
        EXPECT_EQ(run.exitCode, 1) << c.report << "\n" << run.err;
        // The whole of stderr is compared. It has no "Error: Invalid Excel File" line, which is
        // what a failed job prints first.
        EXPECT_EQ(run.err, "ratedesk compare: " + c.cause + "\n") << c.report;
        EXPECT_EQ(run.out, "") << c.report;
        EXPECT_EQ(workFiles(), before) << c.report;
        // A directory iterator equal to the end iterator means an empty folder, so no trial file
        // was left inside.
        EXPECT_EQ(fs::directory_iterator(work_ / "a-folder"), fs::directory_iterator());
    }
    // Asked once after the loop, this covers all three runs: one recorded job would make the
    // output non-empty.
    EXPECT_EQ(ratedesk({"log"}).out, "") << "a job was recorded";
}

// The page replaces an old one whole, through a file beside it.
TEST_F(CompareCommand, ReportReplacesAnOldPage) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program starts.
    std::ofstream(work_ / "changes.html") << "old page";
    const ProgramRun run =
        ratedesk({"compare", "old rates.final.xls", "feb.xls", "--report", "changes.html"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(ratedesk::test::fileText(work_ / "changes.html"),
                testing::HasSubstr("2 rates changed"));
    EXPECT_EQ(workFiles(),
              (std::vector<std::string>{"changes.html", "feb.xls", "old rates.final.xls",
                                        "old rates_CubicValues_updated.final",
                                        "old rates_Filled_updated.final"}));
}

#ifndef _WIN32
// A page that cannot be written (here each file may hold only so many bytes,
// as on a nearly full disk) leaves the old _updated workbooks as they were:
// the three are committed together or not at all.
TEST_F(CompareCommand, APageThatCannotBeWrittenReplacesNoWorkbook) {
    // Enough changed rates that the page is larger than either workbook.
    std::vector<HyundaiRow> jan, feb;
    // All three rates differ in each row, for example 900, 1000, 1050 against 950, 1100, 1150 for
    // PORT0, so the page has 900 changes to list.
    for (int i = 0; i < 300; ++i) {
        jan.push_back({std::string("PORT") + std::to_string(i), {900.0 + i, 1000.0, 1050.0}});
        feb.push_back({std::string("PORT") + std::to_string(i), {950.0 + i, 1100.0, 1150.0}});
    }
    ratedesk::test::writeHyundaiWorkbook(work_ / "jan.xls", jan);
    ratedesk::test::writeHyundaiWorkbook(work_ / "feb.xls", feb);
    // This run without a page creates the _updated workbooks that the limited run must leave
    // alone.
    ASSERT_EQ(ratedesk({"compare", "jan.xls", "feb.xls"}).exitCode, 0);
    std::ofstream(work_ / "changes.html") << "old page";
    const std::vector<std::string> before = workFiles();
    std::vector<std::string> bytes;
    std::uintmax_t largest = 0;
    // bytes runs parallel to before, entry by entry, and the loop at the end relies on that. The
    // largest size covers inputs, outputs and the old page.
    for (const std::string& name : before) {
        bytes.push_back(ratedesk::test::fileText(work_ / name));
        largest = std::max(largest, fs::file_size(work_ / name));
    }
    // Each file may hold only so many bytes: the workbooks fit, the page does
    // not. A journal of its own, which fits too.
    const std::uintmax_t blocks = largest / 512 + 8;
    // The limit counts units of 512 bytes: a largest file of 10000 bytes gives 19 + 8 = 27 units,
    // or 13824 bytes. Ignoring XFSZ survives exec, so an oversized write returns an error instead
    // of killing the process. The program's path becomes $0 and the rest "$@".
    const ProgramRun run = ratedesk(
        {"-c", "ulimit -f " + std::to_string(blocks) + "; trap '' XFSZ; exec \"$0\" \"$@\"",
         RATEDESK_PROGRAM, "compare", "jan.xls", "feb.xls", "--report", "changes.html"},
        {.dataDir = root_ / "limited data", .program = "/bin/sh"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_THAT(run.err, testing::HasSubstr("cannot save changes.html: File too large")) << run.err;
    // Unlike a page refused beforehand, this failure comes after the job has started, so a failure
    // record is printed.
    EXPECT_EQ(json::parse(run.out).at("record").at("Status"), "Fail") << run.out;
    EXPECT_EQ(workFiles(), before);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(ratedesk::test::fileText(work_ / before[i]), bytes[i]) << before[i];
}
#endif

}  // namespace
