// `ratedesk dump` run as a program, the way scripts and the corpus tools use it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk {
namespace {

using nlohmann::json;
using test::ProgramRun;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the dump command as a child process and compares the JSON it prints with the known content
// of sample workbooks. The first tests cover the normal shape: sheet names, date system, and one
// sheet with its size, cells and merged ranges. Others cover grids too large to print, the choice
// of a sheet, and a workbook written by the test itself. Success goes through dumpOf, which also
// checks for a clean stderr and a single line, while failures call runDump and look at the exit
// code: 1 for a file or sheet that cannot be used, 2 for wrong arguments.
const std::filesystem::path kFixtures = std::filesystem::path(RATEDESK_FIXTURES_DIR) / "writer";

class Scratch {
  public:
    std::filesystem::path operator/(const std::string& name) const { return folder_.path() / name; }

  private:
    test::TempFolder folder_;
};

// Takes the arguments by value because the command name is put in front of them. Each call runs
// with a fresh folder of its own, so a test has to pass full paths to its files.
ProgramRun runDump(std::vector<std::string> args) {
    args.insert(args.begin(), "dump");
    const test::TempFolder scratch;
    return test::runProgram(RATEDESK_PROGRAM, std::move(args), scratch.path(), {}, scratch.path());
}

// The dump of a successful run: one JSON object on one line, nothing on stderr.
json dumpOf(const std::vector<std::string>& args) {
    // The checks are EXPECT because ASSERT needs a function that returns void. After a failed run
    // the parse throws on empty output, which ends the test.
    const ProgramRun run = runDump(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    return json::parse(run.out);
}

// Shared by the .xlsx and the .xls test. Empty cells read as "" and spaces around a text are kept.
// Of a merged range only the top left cell has a value: C2:C3 gives " spaced " and then "".
const json kRatesCells = json::parse(R"([
    ["Origin", "Rate", "Note"],
    ["Busan", 150.0, " spaced "],
    ["Pusan", 1234.5678, ""],
    ["", -2.5, "S\u00e3o Paulo"]
])");

TEST(DumpCommand, PrintsTheFirstSheetWithItsCells) {
    // The JSON library turns a braced list of plain strings into an array, and a list of pairs
    // that each start with a string into an object.
    const json expected = {
        {"sheets", {"Rates", "Notes"}},
        {"date_system", 1904},
        {"sheet",
         {{"name", "Rates"},
          {"rows", 4},
          {"cols", 3},
          {"cells", kRatesCells},
          {"merged", {"A3:A4", "C2:C3"}}}},
    };
    EXPECT_EQ(dumpOf({(kFixtures / "dump_sample.xlsx").string()}), expected);
}

// The same workbook as a legacy file (converted by LibreOffice): content, not
// extension, decides the reader.
TEST(DumpCommand, ReadsLegacyFilesAlike) {
    json dump = dumpOf({(kFixtures / "dump_sample.xls").string()});
    EXPECT_EQ(dump["sheets"], json({"Rates", "Notes"}));
    EXPECT_EQ(dump["date_system"], 1904);
    EXPECT_EQ(dump["sheet"]["cells"], kRatesCells);
    std::vector<std::string> merged = dump["sheet"]["merged"];
    std::sort(merged.begin(), merged.end());  // LibreOffice writes them in its own order
    EXPECT_EQ(merged, (std::vector<std::string>{"A3:A4", "C2:C3"}));
}

// One value at XFD1048576 makes a grid of 17 billion cells: it is dumped as
// the cells the sheet stores, and its summary is the same without them.
TEST(DumpCommand, AGridTooLargeToPrintListsItsStoredCells) {
    const std::string file =
        (std::filesystem::path(RATEDESK_FIXTURES_DIR) / "xlsx" / "cell_at_last_position.xlsx")
            .string();
    // Rows and columns are counts, but stored cells use positions from 0: column XFD is number
    // 16384, so the last cell is [1048575, 16383].
    const json sheet = {{"name", "Sheet1"},
                        {"rows", 1048576},
                        {"cols", 16384},
                        {"stored_cells", json::parse("[[1048575, 16383, 7]]")},
                        {"merged", json::array()}};
    EXPECT_EQ(dumpOf({file})["sheet"], sheet);
    json summary = sheet;
    summary.erase("stored_cells");
    EXPECT_EQ(dumpOf({file, "--summary"})["sheet"], summary);
}

// Row by row, column by column within a row, only the cells that hold a value.
TEST(DumpCommand, StoredCellsListSeveralCellsOfARowAndSeveralRowsInOrder) {
    const std::string file =
        (std::filesystem::path(RATEDESK_FIXTURES_DIR) / "xlsx" / "stored_cells_rows.xlsx").string();
    // Each entry is row, column and value: [1, 3, 2.5] is cell D2, and the empty C2 before it is
    // skipped.
    EXPECT_EQ(dumpOf({file})["sheet"]["stored_cells"], json::parse(R"([
        [1, 0, 1], [1, 1, "second"], [1, 3, 2.5],
        [4, 2, "alone"],
        [1048575, 0, 3], [1048575, 16383, 7]])"));
}

TEST(DumpCommand, ChoosesTheSheetAndLeavesCellsOutOfASummary) {
    const std::string file = (kFixtures / "dump_sample.xlsx").string();
    // The grid starts at A1 even when the first row and column are empty, so a lone value in B2
    // gives two rows of two cells.
    const json notes = {{"name", "Notes"},
                        {"rows", 2},
                        {"cols", 2},
                        {"cells", json::parse(R"([["", ""], ["", "only cell"]])")},
                        {"merged", json::array()}};
    json notesSummary = notes;
    notesSummary.erase("cells");
    json ratesSummary = {
        {"name", "Rates"}, {"rows", 4}, {"cols", 3}, {"merged", {"A3:A4", "C2:C3"}}};
    struct Case {
        std::vector<std::string> args;
        json sheet;
    };
    // Sheet numbers start at 0, so 1 selects Notes and 0 equals the default. Options may stand
    // before or after the file.
    const std::vector<Case> cases = {
        {{file, "--sheet", "1"}, notes},
        {{"--sheet", "1", file}, notes},
        {{file, "--sheet-name", "Notes"}, notes},
        {{file, "--sheet", "0"}, dumpOf({file})["sheet"]},
        {{file, "--summary"}, ratesSummary},
        {{file, "--summary", "--sheet-name", "Notes"}, notesSummary},
    };
    for (const Case& c : cases) {
        const json dump = dumpOf(c.args);
        EXPECT_EQ(dump["sheet"], c.sheet) << json(c.args);
        // The list of sheets and the date system describe the workbook, so they stay the same
        // whichever sheet is chosen.
        EXPECT_EQ(dump["sheets"], json({"Rates", "Notes"})) << json(c.args);
        EXPECT_EQ(dump["date_system"], 1904) << json(c.args);
    }
}

// A file our writer made under an ".xls" name, as the converters do.
TEST(DumpCommand, ShowsWhatTheWriterWroteExactly) {
    Scratch scratch;
    const auto file = scratch / "HMM_Filled.xls";
    workbook::NewWorkbook book;
    book.setText(1, 1, "Origin");
    // The sum is not exactly 0.3, and it takes 17 significant digits to print it so that it reads
    // back as the same number. Rows and columns count from 1 in the writer.
    book.setNumber(1, 2, 0.1 + 0.2);
    book.setNumber(2, 3, 150);
    book.setText(2, 1, "two\nlines \"quoted\"");
    book.setFill(3, 1, {0xFFFF0000, 0xFFFF0000});  // a fill alone does not extend the range
    book.save(file);
    const json expected = {
        {"sheets", {"Sheet1"}},
        {"date_system", 1900},
        {"sheet",
         {{"name", "Sheet1"},
          {"rows", 2},
          {"cols", 3},
          {"cells", json::parse(R"([["Origin", 0.30000000000000004, ""],
                                    ["two\nlines \"quoted\"", "", 150.0]])")},
          {"merged", json::array()}}},
    };
    // Uses runDump to keep the raw text. Parsed numbers compare by value, so 150 would equal
    // 150.0, and only the text shows which form was printed.
    const ProgramRun run = runDump({file.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(json::parse(run.out), expected);
    EXPECT_THAT(run.out, HasSubstr("0.30000000000000004"));
    EXPECT_THAT(run.out, HasSubstr("150.0"));
}

TEST(DumpCommand, FailuresGiveTheCauseOnStderrAndExitCode1) {
    Scratch scratch;
    std::ofstream(scratch / "notes.xlsx") << "just some text\n";
    // Opening the stream is enough to create the file, which stays at zero bytes.
    std::ofstream(scratch / "empty.xls").flush();
    const std::string sample = (kFixtures / "dump_sample.xlsx").string();
    struct Case {
        std::vector<std::string> args;
        std::string cause;
    };
    // The sample has sheets 0 and 1, so 2 is just past the end. 99999999999 does not fit in 32
    // bits and still has to be reported as a missing sheet. The name "notes" fails because letter
    // case counts.
    const std::vector<Case> cases = {
        {{(scratch / "missing.xlsx").string()}, "No such file or directory"},
        {{(scratch / "notes.xlsx").string()}, "not a workbook"},
        {{(scratch / "empty.xls").string()}, "not a workbook: the file is empty"},
        {{(scratch / "").string()}, "it is a folder"},
        {{sample, "--sheet", "2"}, "no sheet 2"},
        {{sample, "--sheet", "99999999999"}, "no sheet"},
        {{sample, "--sheet-name", "notes"}, "no sheet named \"notes\""},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runDump(c.args);
        EXPECT_EQ(run.exitCode, 1) << json(c.args);
        EXPECT_EQ(run.out, "") << json(c.args);
        EXPECT_THAT(run.err, StartsWith("ratedesk dump: ")) << json(c.args);
        EXPECT_THAT(run.err, HasSubstr(c.cause)) << json(c.args);
    }
}

TEST(DumpCommand, UsageErrorsExitCode2) {
    const std::string sample = (kFixtures / "dump_sample.xlsx").string();
    // A sheet number must be digits throughout, so "1x" and "-1" are wrong usage, whereas a
    // well-formed number that is too large is a failure with exit code 1. Choosing by number and
    // by name at once is refused as well.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--summary"},
        {sample, sample},
        {sample, "--sheet"},
        {sample, "--sheet-name"},
        {sample, "--sheet", "one"},
        {sample, "--sheet", "-1"},
        {sample, "--sheet", "1x"},
        {sample, "--sheet", "1", "--sheet-name", "Notes"},
        {sample, "--cells"},
    };
    for (const auto& args : cases) {
        const ProgramRun run = runDump(args);
        EXPECT_EQ(run.exitCode, 2) << json(args);
        EXPECT_EQ(run.out, "") << json(args);
        EXPECT_THAT(run.err, HasSubstr("usage:")) << json(args);
    }
}

}  // namespace
}  // namespace ratedesk
