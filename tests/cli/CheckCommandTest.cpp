// ratedesk check on workbooks a user edited by hand in LibreOffice, and on a
// fresh conversion.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandFolder.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the check command as a separate process on workbooks placed in the test's own work folder,
// then compares exit code, stdout and stderr with what a user would see. Problems are expected on
// stdout, one a line or one JSON object a line, while the totals, notes and usage text are
// expected on stderr. The expected lines for the hand-edited pair are shared by several tests, so
// a changed message or fixture shows up in more than one of them. Each run that gets as far as
// judging dates passes --today, because the expiry findings depend on the current day.
class CheckCommand : public test::CommandFolder {
  protected:
    CheckCommand() : CommandFolder("check") {}
};

// Shared tail of the day-number warnings. It starts with the parenthesis that closes the readable
// date, so a line is built as "44197 (2021-01-01" plus this text, and it brings its own line end.
const std::string kDayNumber =
    "), not a date text such as the Hyundai and OOCL conversions write; the import may read the "
    "number instead of the date\n";

// Dates typed as dates come back as day numbers; the rate typed as text is
// no number; the port left red in the .xlsx is still red.
const std::string kHandEditedLines =
    "Filled!S2: warning: Start Date is the day number 44197 (2021-01-01" + kDayNumber +
    "Filled!T2: warning: Expiry Date is the day number 44227 (2021-01-31" + kDayNumber +
    "Filled!A4: error: Origin 'Wenzhou' is still marked red: the port was not found in the "
    "port-code table\n"
    "Filled!S4: warning: Start Date is the day number 44197 (2021-01-01" +
    kDayNumber + "Filled!T4: warning: Expiry Date is the day number 44227 (2021-01-31" +
    kDayNumber + "Filled!S5: warning: Start Date is the day number 44256 (2021-03-01" + kDayNumber +
    "Filled!T5: warning: Expiry Date is the day number 44228 (2021-02-01" + kDayNumber +
    "Filled!T5: error: Expiry Date 2021-02-01 is before Start Date 2021-03-01\n"
    "CubicValues!A2: warning: Rate '1800' is text: the import takes no text rate (Filled row 3)\n"
    "CubicValues!A4: warning: Rate 'ON REQUEST' is text: the import takes no text rate (Filled "
    "row 5)\n";

// With today at 2021-01-15 the expiry dates 2021-01-31 and 2021-02-01 still lie ahead, so no "has
// passed" warning joins the list. A later --today would add lines and break the exact comparison.
TEST_F(CheckCommand, ListsEveryProblemOfAHandEditedWorkbookWithItsCell) {
    copyIn("hand_edited_Filled.xlsx", "HMM_Filled.xlsx");
    // The second workbook is not named on the command line. The command finds it by its name
    // beside the first, HMM_Filled.xlsx to HMM_CubicValues.xlsx, and stderr names the one it used.
    copyIn("hand_edited_CubicValues.xlsx", "HMM_CubicValues.xlsx");
    const test::ProgramRun run = ratedesk({"check", "HMM_Filled.xlsx", "--today", "2021-01-15"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, kHandEditedLines);
    // The totals follow from the lines above: errors at A4 and T5, six day-number warnings in
    // columns S and T, and two text rates, which gives 2 and 8.
    EXPECT_EQ(run.err, "ratedesk check: 2 errors, 8 warnings (with HMM_CubicValues.xlsx)\n");
}

// A legacy .xls keeps its fills unread: the red port is still no location code.
TEST_F(CheckCommand, LegacyWorkbooksAndACubicValuesWorkbookNamedOnTheCommandLine) {
    copyIn("hand_edited_Filled.xls", "edited.xls");
    // The name rates.xls does not follow the Filled/CubicValues pattern, so the rates can be
    // checked here just because the file is given as the second argument.
    copyIn("hand_edited_CubicValues.xls", "rates.xls");
    const test::ProgramRun run =
        ratedesk({"check", "edited.xls", "rates.xls", "--today", "2021-01-15"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    std::string expected = kHandEditedLines;
    const std::string red =
        "Origin 'Wenzhou' is still marked red: the port was not found in the port-code table";
    // Swaps the one message that differs for .xls and keeps the rest of the list, order included.
    // If the red text ever leaves the shared lines, find returns npos and replace throws, so the
    // test fails instead of comparing the wrong text.
    expected.replace(expected.find(red), red.size(), "Origin 'Wenzhou' is not a location code");
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "ratedesk check: 2 errors, 8 warnings (with rates.xls)\n");
}

TEST_F(CheckCommand, JsonIsOneObjectAProblem) {
    copyIn("hand_edited_Filled.xlsx", "HMM_Filled.xlsx");
    // Today is moved past the expiry dates on purpose, so that the expiry warning appears among
    // the JSON objects.
    const test::ProgramRun run =
        ratedesk({"check", "--json", "HMM_Filled.xlsx", "--today", "2021-02-10"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::vector<json> problems = test::jsonLines(run.out);
    // No rates without CubicValues; four rows expired.
    ASSERT_EQ(problems.size(), 12u) << run.out;
    // The order is part of the check: S2 and T2 give their day-number warnings at 0 and 1, and the
    // expiry warning for T2 comes third. Index 3 is one more problem before A4, which is at 4. The
    // total is the eight Filled problems of the shared list plus four expiries.
    EXPECT_EQ(problems[2], json::parse(R"j({"sheet": "Filled", "cell": "T2",
        "severity": "warning", "message": "Expiry Date 2021-01-31 has passed (today is 2021-02-10)"})j"));
    EXPECT_EQ(problems[4].at("cell"), "A4");
    EXPECT_EQ(problems[4].at("severity"), "error");
    EXPECT_NE(run.err.find("no CubicValues workbook found: rates not checked"), std::string::npos)
        << run.err;
}

TEST_F(CheckCommand, AFreshConversionPassesWithExitCodeZero) {
    // Works on a copy, since convert writes its results beside the source and the examples folder
    // must stay as it is.
    fs::copy_file(fs::path(RATEDESK_SOURCE_DIR) / "examples" / "hyundai-sample.xlsx",
                  work_ / "hyundai-sample.xlsx");
    // An ASSERT, because the check below reads the workbooks this conversion writes and would fail
    // for the wrong reason without them.
    ASSERT_EQ(ratedesk({"convert", "hyundai", "hyundai-sample.xlsx"}).exitCode, 0);
    const test::ProgramRun run =
        ratedesk({"check", "hyundai-sample_Filled.xls", "--today", "2000-01-01"});
    // Today is set to 2000-01-01 in this run to keep the sample's own expiry dates from being
    // reported as passed.
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "ratedesk check: 0 errors, 0 warnings (with hyundai-sample_CubicValues.xls)\n");
}

TEST_F(CheckCommand, UsageErrorsExitWithTwoAndUnreadableFilesWithOne) {
    copyIn("hand_edited_Filled.xlsx", "HMM_Filled.xlsx");
    // Covers no file, too many files, a day that does not exist (30 February), options without
    // their value and an unknown option. The a, b and c workbooks do not exist, yet code 2 is
    // expected, so the arguments must be judged before a file is opened.
    const std::vector<std::vector<std::string>> usage{
        {"check"},
        {"check", "a.xlsx", "b.xlsx", "c.xlsx"},
        {"check", "HMM_Filled.xlsx", "--today", "2021-02-30"},
        {"check", "HMM_Filled.xlsx", "--today"},
        {"check", "HMM_Filled.xlsx", "--report"},
        {"check", "HMM_Filled.xlsx", "--strict"},
    };
    for (const auto& args : usage) {
        const test::ProgramRun run = ratedesk(args);
        EXPECT_EQ(run.exitCode, 2) << args.back() << run.err;
        EXPECT_NE(run.err.find("usage:"), std::string::npos) << run.err;
    }
    const test::ProgramRun missing = ratedesk({"check", "missing_Filled.xlsx"});
    // Exit code 1 stands both for a file that cannot be opened and for a check that found errors.
    // The two differ in stdout, which is empty here.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(missing.err.starts_with("ratedesk check: cannot open ")) << missing.err;
}

TEST_F(CheckCommand, ReportIsWrittenBesideTheLines) {
    copyIn("hand_edited_Filled.xlsx", "HMM_Filled.xlsx");
    copyIn("hand_edited_CubicValues.xlsx", "HMM_CubicValues.xlsx");
    const test::ProgramRun run = ratedesk(
        {"check", "HMM_Filled.xlsx", "--today", "2021-01-15", "--report", "HMM_check.html"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // Asking for the page must not change what goes to stdout or the exit code.
    EXPECT_EQ(run.out, kHandEditedLines);
    const std::string page = test::fileText(work_ / "HMM_check.html");
    EXPECT_NE(page.find("<strong id=\"filled-file\">HMM_Filled.xlsx</strong>"), std::string::npos);
    EXPECT_NE(page.find("2 errors</span>"), std::string::npos);
    EXPECT_NE(page.find("8 warnings</span>"), std::string::npos);
    // The page holds the apostrophes as &#39;, so the port name has to be searched for in its
    // escaped form.
    EXPECT_NE(page.find("Origin &#39;Wenzhou&#39; is still marked red"), std::string::npos);
    EXPECT_FALSE(fs::exists(work_ / "HMM_check.html.part"));
    // Nor the temporary file the page is written to first.
    for (const fs::directory_entry& entry : fs::directory_iterator(work_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with(".ratedesk-") && name.ends_with(".tmp")) << name;
    }
}

// The page never replaces a workbook the check reads, however it is named:
// refused before anything is written, as compare and convert refuse theirs.
TEST_F(CheckCommand, AReportThatWouldReplaceAnInputIsRefused) {
    copyIn("hand_edited_Filled.xls", "X_Filled.xls");
    copyIn("hand_edited_CubicValues.xls", "X_CubicValues.xls");
    copyIn("hand_edited_CubicValues.xls", "other.xls");
#ifndef _WIN32
    fs::create_symlink("X_Filled.xls", work_ / "link.xls");
    fs::create_hard_link(work_ / "X_CubicValues.xls", work_ / "hard.xls");
#endif
    struct Case {
        std::vector<std::string> args;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {{"X_Filled.xls", "--report", "X_Filled.xls"},
         "the output X_Filled.xls would replace the input X_Filled.xls"},
        {{"X_Filled.xls", "--report", "./X_Filled.xls"},
         "the output ./X_Filled.xls would replace the input X_Filled.xls"},
        {{"X_Filled.xls", "--report", "X_CubicValues.xls"},
         "the output X_CubicValues.xls would replace the input X_CubicValues.xls"},
        {{"X_Filled.xls", "other.xls", "--report", "other.xls"},
         "the output other.xls would replace the input other.xls"},
#ifndef _WIN32
        {{"X_Filled.xls", "--report", "link.xls"},
         "the output link.xls would replace the input X_Filled.xls"},
        {{"link.xls", "--report", "X_Filled.xls"},
         "the output X_Filled.xls would replace the input link.xls"},
        {{"X_Filled.xls", "--report", "hard.xls"},
         "the output hard.xls would replace the input X_CubicValues.xls"},
#endif
    };
    const std::vector<std::string> before = workFiles();
    std::vector<std::string> bytes;
    for (const std::string& name : before) bytes.push_back(test::fileText(work_ / name));
    for (const Case& c : cases) {
        std::vector<std::string> args{"check"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::ProgramRun run = ratedesk(args);
        EXPECT_EQ(run.exitCode, 1) << c.cause << run.err;
        EXPECT_EQ(run.out, "") << c.cause;
        EXPECT_EQ(run.err.find("ratedesk check: " + c.cause), 0u) << run.err;
        EXPECT_EQ(workFiles(), before) << c.cause;
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(test::fileText(work_ / before[i]), bytes[i]) << before[i] << c.cause;
    }
    // Elsewhere, the page is written.
    EXPECT_EQ(ratedesk({"check", "X_Filled.xls", "--report", "page.html"}).exitCode, 1);
    EXPECT_TRUE(fs::is_regular_file(work_ / "page.html"));
}

}  // namespace
}  // namespace ratedesk
