// The rate difference finder on pairs of real workbooks: what it finds, what
// it saves and marks, and what it asks and shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "routines/RateDifferenceTool.h"
#include "template/RateTemplate.h"
#include "tests/compare/SavedWorkbooks.h"
#include "tests/support/HyundaiWorkbook.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "workbook/NumberText.h"
#include "workbook/Workbook.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using test::HyundaiRow;
using test::ScriptedDialogs;
using test::TempFolder;
using workbook::CellValue;
using Lines = std::vector<std::string>;

// Going through std::string makes the cell hold text. The type matters in the comparisons below:
// T("1000") and 1000.0 count as different rates, T("4201") and 4201.0 as different origins.
CellValue T(const char* text) { return std::string(text); }

// The three rates stand in the order 20Gp, 40Gp, 40Hc, the order in which the tests index them.
// The date fields keep HyundaiRow's own defaults, so a case that needs other dates has to spell
// the row out in braces.
HyundaiRow row(CellValue port, CellValue r20, CellValue r40, CellValue r40hc,
               std::string routing = "SHANGHAI VIA BUSAN") {
    return {
        std::move(port), {std::move(r20), std::move(r40), std::move(r40hc)}, std::move(routing)};
}

// One expected record. Its destination is not listed, because the fixed AUEC is checked for every
// record.
struct Change {
    CellValue origin;
    const char* container;
    CellValue oldRate;
    CellValue newRate;
};

// One pair of sheets and what comparing them must give. The changes are matched to the found
// records by position, so they are listed in old-row order. A savedRates key is 3 * old row index
// + container index + 1: the 40Hc rate of the second old row is 3 * 1 + 2 + 1 = 6.
struct Case {
    const char* name;
    std::vector<HyundaiRow> oldRows;
    std::vector<HyundaiRow> newRows;
    std::vector<Change> changes;
    // Old rate rows rewritten, with the rate each ends with; every other
    // rate row keeps the old sheet's rate.
    std::map<std::size_t, CellValue> savedRates;
    // Applies to the new sheet alone. The old one is written with the writer's default contract,
    // and the saved Filled is expected to show HDMU2021 whatever stands here.
    std::string newContract = "HDMU2021";
};

// Must stay above kCases: both are initialised at run time in the order they are written, and the
// cases copy their rows from here.
const std::vector<HyundaiRow> kTwoOrigins{row(T("CNSHA"), 900.0, 1000.0, 1050.0),
                                          row(T("KRPUS"), 700.0, 1300.0, 1350.0)};

// Takes the rows by value and returns the changed copy, so kTwoOrigins stays as it is and calls
// can be nested to change several rates. Index and container count from 0 and are not checked;
// container 1 of row 0 is the first origin's 40Gp.
std::vector<HyundaiRow> withRate(std::vector<HyundaiRow> rows, std::size_t index,
                                 std::size_t container, CellValue rate) {
    rows[index].rates[container] = std::move(rate);
    return rows;
}

// There can be more records than rewritten cells. With CNSHA twice in the new sheet at 1100 and
// 1200, the first match gives 1000 to 1100, the second starts from that and gives 1100 to 1200,
// and rate row 2 is saved once with 1200. If both new rows say 1100, the second finds no
// difference left and adds no record.
const Case kCases[] = {
    {"same rates", kTwoOrigins, kTwoOrigins, {}, {}},
    {"one 40Gp rate changed",
     kTwoOrigins,
     withRate(kTwoOrigins, 0, 1, 1100.0),
     {{T("CNSHA"), "40Gp", 1000.0, 1100.0}},
     {{2, 1100.0}}},
    {"two changes, the first in rate row 1",
     kTwoOrigins,
     withRate(withRate(kTwoOrigins, 0, 0, 950.0), 1, 2, 1300.0),
     {{T("CNSHA"), "20Gp", 900.0, 950.0}, {T("KRPUS"), "40Hc", 1350.0, 1300.0}},
     {{1, 950.0}, {6, 1300.0}}},
    {"an origin twice in the new sheet: chained records, the last rate saved",
     {row(T("CNSHA"), 900.0, 1000.0, 1050.0)},
     {row(T("CNSHA"), 900.0, 1100.0, 1050.0, "SHANGHAI VIA BUSAN"),
      row(T("CNSHA"), 900.0, 1200.0, 1050.0, "SHANGHAI VIA KWANGYANG")},
     {{T("CNSHA"), "40Gp", 1000.0, 1100.0}, {T("CNSHA"), "40Gp", 1100.0, 1200.0}},
     {{2, 1200.0}}},
    {"an origin twice in the new sheet with one rate: one record",
     {row(T("CNSHA"), 900.0, 1000.0, 1050.0)},
     {row(T("CNSHA"), 900.0, 1100.0, 1050.0), row(T("CNSHA"), 900.0, 1100.0, 1050.0)},
     {{T("CNSHA"), "40Gp", 1000.0, 1100.0}},
     {{2, 1100.0}}},
    {"an origin twice in the old sheet: each old row by itself",
     {row(T("CNSHA"), 900.0, 1000.0, 1050.0), row(T("CNSHA"), 900.0, 1100.0, 1050.0)},
     {row(T("CNSHA"), 900.0, 1050.0, 1050.0)},
     {{T("CNSHA"), "40Gp", 1000.0, 1050.0}, {T("CNSHA"), "40Gp", 1100.0, 1050.0}},
     {{2, 1050.0}, {5, 1050.0}}},
    {"origins on one side only: no record, nothing added",
     {row(T("CNSHA"), 900.0, 1000.0, 1050.0), row(T("JPTYO"), 1.0, 2.0, 3.0)},
     {row(T("KRPUS"), 5.0, 6.0, 7.0), row(T("CNSHA"), 900.0, 1000.0, 1050.0)},
     {},
     {}},
    {"a number and a text of the same digits differ",
     {row(T("CNSHA"), 900.0, 1000.0, 1050.0)},
     {row(T("CNSHA"), 900.0, T("1000"), 1050.0)},
     {{T("CNSHA"), "40Gp", 1000.0, T("1000")}},
     {{2, T("1000")}}},
    {"a trailing space makes another origin",
     {row(T("CNSHA "), 900.0, 1000.0, 1050.0)},
     {row(T("CNSHA"), 901.0, 1001.0, 1051.0)},
     {},
     {}},
    {"a numeric origin matches only the number",
     {row(4201.0, 900.0, 1000.0, 1050.0), row(T("4201"), 900.0, 1000.0, 1050.0)},
     {row(4201.0, 999.0, 1000.0, 1050.0)},
     {{4201.0, "20Gp", 900.0, 999.0}},
     {{1, 999.0}}},
    {"routing, dates and contract changed alone: no record, the old ones kept",
     {row(T("CNSHA"), 900.0, 1000.0, 1050.0, "SHANGHAI VIA BUSAN")},
     {{T("CNSHA"), {900.0, 1000.0, 1050.0}, "SHANGHAI DIRECT", 44228, 44255}},
     {},
     {},
     "HDMU2022"},
    {"a longer new sheet: every new row compared",
     {row(T("KRPUS"), 700.0, 1300.0, 1350.0)},
     {row(T("CNSHA"), 1.0, 2.0, 3.0), row(T("JPTYO"), 1.0, 2.0, 3.0),
      row(T("KRPUS"), 700.0, 1300.0, 1400.0)},
     {{T("KRPUS"), "40Hc", 1350.0, 1400.0}},
     {{3, 1400.0}}},
    {"a longer old sheet: every old row compared",
     {row(T("CNSHA"), 1.0, 2.0, 3.0), row(T("JPTYO"), 1.0, 2.0, 3.0),
      row(T("KRPUS"), 700.0, 1300.0, 1350.0)},
     {row(T("KRPUS"), 750.0, 1300.0, 1350.0)},
     {{T("KRPUS"), "20Gp", 700.0, 750.0}},
     {{7, 750.0}}},
    {"an empty new rate empties the old cell and keeps its fill",
     {row(T("CNSHA"), 900.0, 1000.0, 1050.0)},
     {row(T("CNSHA"), 900.0, 1000.0, T(""))},
     {{T("CNSHA"), "40Hc", 1050.0, T("")}},
     {{3, T("")}}},
};

// The Filled sheet holds its dates as ISO text, so the serial number of the source row is turned
// into the same form before comparing; 44228 becomes 2021-02-01.
std::string dateText(double serial) {
    return workbook::isoDate(workbook::dateFromSerial(serial, workbook::DateSystem::Excel1900));
}

// The expected via port: "SHANGHAI VIA BUSAN" gives "BUSAN". Without a space find_last_of returns
// npos, and npos + 1 wraps to 0, so the whole text comes back.
std::string lastWord(const std::string& text) { return text.substr(text.find_last_of(' ') + 1); }

// The two outputs spell the last container differently, 40Hc in Filled and 40HC in CubicValues.
// The records use the Filled spelling. Merging the two lists would fail one of the sheets' checks.
const std::array<const char*, 3> kFilledTypes{"20Gp", "40Gp", "40Hc"};
const std::array<const char*, 3> kCubicTypes{"20Gp", "40Gp", "40HC"};

// Each case gets its own folder and a full run of comp, then is checked from four sides: the
// returned records, the two saved workbooks cell by cell, the red cells, and the exact sequence of
// dialogs.
TEST(RateDifferenceTool, FindsWritesAndMarksEveryChange) {
    // The fills are read through Python's openpyxl. Where that is missing the rest of each case
    // still runs, and the test reports itself skipped at the end.
    const bool checkFills = test::pythonHasOpenpyxl();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("rates");
        const fs::path oldFile = folder.path() / "jan.xls", newFile = folder.path() / "feb.xls";
        test::writeHyundaiWorkbook(oldFile, c.oldRows);
        test::writeHyundaiWorkbook(newFile, c.newRows, c.newContract);
        // The answers are handed out in the order the dialogs ask: old file first, then new.
        ScriptedDialogs dialogs({oldFile.string(), newFile.string()});

        const RateDifferenceResult result = comp(dialogs);

        EXPECT_EQ(result.oldFileName, "jan.xls");
        // Fatal on purpose: the loop below indexes the found records by the expected count, and a
        // shorter result would be read past its end.
        ASSERT_EQ(result.differences.size(), c.changes.size());
        for (std::size_t i = 0; i < c.changes.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i + 1));
            const RateDifferenceEntry& found = result.differences[i];
            EXPECT_EQ(found.origin, c.changes[i].origin);
            EXPECT_EQ(found.destination, T("AUEC"));
            EXPECT_EQ(found.cubicValue, T(c.changes[i].container));
            EXPECT_EQ(found.oldRate, c.changes[i].oldRate);
            EXPECT_EQ(found.newRate, c.changes[i].newRate);
        }
        // The full listing also shows that no temporary file stays behind and that no report page
        // appears when the choice is closed.
        EXPECT_EQ(folder.fileNames(), (Lines{"feb.xls", "jan.xls", "jan_CubicValues_updated.xls",
                                             "jan_Filled_updated.xls"}));

        // The old conversion as saved: only the matched rates differ from the
        // old sheet; origins, routings, dates and contract are its own.
        const auto filled = workbook::openWorkbook(folder.path() / "jan_Filled_updated.xls");
        const auto cubic = workbook::openWorkbook(folder.path() / "jan_CubicValues_updated.xls");
        // Each old row becomes three rate rows, one for each container. The new sheet's length has
        // no influence, so an origin found only there adds nothing.
        const std::size_t rateRows = 3 * c.oldRows.size();
        // Filled has a heading row above the rates and CubicValues has none, hence the extra row
        // here and the different row indexes below.
        ASSERT_EQ(filled.sheet(0).rows(), rateRows + 1);
        ASSERT_EQ(cubic.sheet(0).rows(), rateRows);
        // The columns are rate, origin and container. A fourth would mean that more than these had
        // been written.
        EXPECT_EQ(cubic.sheet(0).cols(), rateRows == 0 ? 0u : 3u) << "dates written";
        for (std::size_t r = 1; r <= rateRows; ++r) {
            SCOPED_TRACE("rate row " + std::to_string(r));
            // Rate row r counts from 1. For r = 5, (5 - 1) / 3 = 1 and (5 - 1) % 3 = 1, which is
            // the 40Gp rate of the second old row.
            const HyundaiRow& source = c.oldRows[(r - 1) / 3];
            const std::size_t j = (r - 1) % 3;
            const auto saved = c.savedRates.find(r);
            EXPECT_EQ(cubic.sheet(0).cell(r - 1, 0),
                      saved == c.savedRates.end() ? source.rates[j] : saved->second);
            EXPECT_EQ(cubic.sheet(0).cell(r - 1, 1), source.port);
            EXPECT_EQ(cubic.sheet(0).cell(r - 1, 2), T(kCubicTypes[j]));
            const workbook::Sheet& f = filled.sheet(0);
            // The filled:: column constants count from 1 and cell() from 0, so each column is
            // reduced by one. The row is not, because index 0 is the heading and rate row r sits
            // at index r.
            EXPECT_EQ(f.cell(r, filled::kOrigin - 1), source.port);
            EXPECT_EQ(f.cell(r, filled::kContainer - 1), T(kFilledTypes[j]));
            EXPECT_EQ(f.cell(r, filled::kVia - 1), CellValue(lastWord(source.routing)));
            EXPECT_EQ(f.cell(r, filled::kTransitTime - 1), T(""));
            EXPECT_EQ(f.cell(r, filled::kStartDate - 1), CellValue(dateText(source.start)));
            EXPECT_EQ(f.cell(r, filled::kContractNumber - 1), T("HDMU2021"));
        }

        if (checkFills) {
            std::set<std::string> cubicRed, filledRed;
            // Cell names count rows from 1, so rate row r is A<r> in CubicValues and, below the
            // heading, A<r + 1> in Filled. A rate saved in row 2 must be red in A2 and A3.
            // Comparing whole sets also catches a red cell that should have none.
            for (const auto& [r, rate] : c.savedRates) {
                cubicRed.insert("A" + std::to_string(r));
                filledRed.insert("A" + std::to_string(r + 1));
            }
            auto red = test::redCells({folder.path() / "jan_Filled_updated.xls",
                                       folder.path() / "jan_CubicValues_updated.xls"});
            EXPECT_EQ(red["jan_CubicValues_updated.xls"], cubicRed);
            EXPECT_EQ(red["jan_Filled_updated.xls"], filledRed);
        }

        // The message counts records, not cells: the chained case says "2 rates changed." although
        // one cell was rewritten.
        const std::string count = c.changes.empty() ? "No rate changed."
                                  : c.changes.size() == 1
                                      ? "1 rate changed."
                                      : std::to_string(c.changes.size()) + " rates changed.";
        // The whole transcript is compared, so an extra box or a changed order fails too. No
        // answer is scripted for the choice, which therefore counts as closed.
        EXPECT_EQ(
            dialogs.transcript(),
            (Lines{"owner centred", "ask Select Old Excel File", "owner centred",
                   "ask Select New Excel File", "box information Process Status: Process Completed",
                   "choice Rate changes: " + count + " [Show report] closed"}));
    }
    // Placed after the loop, because GTEST_SKIP returns from the test at once and would cut off
    // the cases still to run.
    if (!checkFills) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl: fills not checked";
}

// An empty answer stands for a cancelled dialog. Cancelling the first must end the run after one
// request; to see the second request the first needs a real workbook.
TEST(RateDifferenceTool, BothDialogsAskForExcelFilesFromTheRoot) {
    TempFolder folder;
    ScriptedDialogs dialogs({""});
    EXPECT_ANY_THROW(comp(dialogs));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    TempFolder other;
    test::writeHyundaiWorkbook(other.path() / "a.xls", kTwoOrigins);
    ScriptedDialogs both({(other.path() / "a.xls").string(), ""});
    EXPECT_ANY_THROW(comp(both));
    ASSERT_EQ(both.requests().size(), 2u);
    for (const FileRequest& request : both.requests())
        EXPECT_EQ(test::requestText(request), "/ | excel files *.xls | all files *.*");
    EXPECT_EQ(other.fileNames(), Lines{"a.xls"});
}

// Whatever fails, nothing is written, and a failure in the old sheet comes
// before the second dialog.
TEST(RateDifferenceTool, FailuresWriteNothing) {
    // An empty name means that this dialog is cancelled and no file is placed. The readable flags
    // choose between a real workbook and plain text under that name.
    struct Failure {
        const char* name;
        const char* oldName;
        const char* newName;
        bool oldReadable;
        bool newReadable;
        Lines asked;
    };
    const Lines both{"ask Select Old Excel File", "ask Select New Excel File"};
    // The files without an extension are real workbooks, so the name alone makes the run fail. For
    // the old file this must happen before the new one is asked for.
    const Failure failures[] = {
        {"first dialog cancelled", "", "feb.xls", true, true, {"ask Select Old Excel File"}},
        {"second dialog cancelled", "jan.xls", "", true, true, both},
        {"old file not a workbook",
         "jan.xls",
         "feb.xls",
         false,
         true,
         {"ask Select Old Excel File"}},
        {"new file not a workbook", "jan.xls", "feb.xls", true, false, both},
        {"old file without an extension",
         "jan",
         "feb.xls",
         true,
         true,
         {"ask Select Old Excel File"}},
        {"new file without an extension", "jan.xls", "feb", true, true, both},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        TempFolder folder;
        // Returns the dialog's answer for a file and creates that file when it has a name.
        const auto place = [&](const char* name, bool readable) -> std::string {
            if (*name == '\0') return "";
            const fs::path file = folder.path() / name;
            if (readable)
                test::writeHyundaiWorkbook(file, kTwoOrigins);
            else
                std::ofstream(file) << "not a workbook";
            return file.string();
        };
        const std::string oldPath = place(f.oldName, f.oldReadable);
        const std::string newPath = place(f.newName, f.newReadable);
        // Taken after the input files are placed, so that any later difference comes from comp
        // itself.
        const Lines before = folder.fileNames();
        ScriptedDialogs dialogs({oldPath, newPath});
        EXPECT_ANY_THROW(comp(dialogs));
        EXPECT_EQ(folder.fileNames(), before);
        Lines asked;
        // Other transcript lines, such as the centring of the owner window, are dropped; what
        // counts here is how far the asking got.
        for (const std::string& line : dialogs.transcript())
            if (line.starts_with("ask ")) asked.push_back(line);
        EXPECT_EQ(asked, f.asked);
        EXPECT_TRUE(dialogs.boxes().empty());
    }
}

TEST(RateDifferenceTool, ASheetTheConversionRefusesFailsWithItsCause) {
    TempFolder folder;
    test::writeHyundaiWorkbook(folder.path() / "jan.xls", kTwoOrigins);
    workbook::NewWorkbook noPol = test::hyundaiWorkbook(kTwoOrigins);
    // Overwrites one cell of an otherwise good sheet. The file still opens as a workbook, so the
    // failure has to come from the conversion, and its message must name the POL it did not find.
    noPol.setText(10, 3, "PORT");
    noPol.save(folder.path() / "feb.xls");
    ScriptedDialogs dialogs(
        {(folder.path() / "jan.xls").string(), (folder.path() / "feb.xls").string()});
    try {
        comp(dialogs);
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("POL"), std::string::npos) << e.what();
    }
    EXPECT_EQ(folder.fileNames(), (Lines{"feb.xls", "jan.xls"}));
}

TEST(RateDifferenceTool, CubicValuesThatCannotBeSavedLeavesNoUpdatedFilled) {
    TempFolder folder;
    test::writeHyundaiWorkbook(folder.path() / "jan.xls", kTwoOrigins);
    test::writeHyundaiWorkbook(folder.path() / "feb.xls", withRate(kTwoOrigins, 0, 0, 1.0));
    // A folder under the target name blocks the save, and the folder inside it keeps it from being
    // replaced as an empty one. This makes the second output fail while the first could still be
    // written.
    fs::create_directories(folder.path() / "jan_CubicValues_updated.xls" / "occupied");
    ScriptedDialogs dialogs(
        {(folder.path() / "jan.xls").string(), (folder.path() / "feb.xls").string()});
    EXPECT_ANY_THROW(comp(dialogs));
    // Checked before the first rename: no new Filled beside an old CubicValues.
    EXPECT_FALSE(fs::exists(folder.path() / "jan_Filled_updated.xls"));
    // The outputs are first written under temporary names with this prefix; a failed run has to
    // remove them as well.
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".ratedesk-")) << entry.path();
    EXPECT_TRUE(dialogs.boxes().empty());
}

// The extension is the text after the first "." up to the second.
TEST(RateDifferenceTool, SavesUnderTheOldFilesUpdatedNames) {
    // The folder's name has a dot too, so cutting the whole path at its first dot instead of the
    // file name would give other output names.
    TempFolder folder("j.doe");
    const fs::path oldFile = folder.path() / "HMM.March.final.xls";
    test::writeHyundaiWorkbook(oldFile, kTwoOrigins);
    test::writeHyundaiWorkbook(folder.path() / "new", kTwoOrigins);
    // Renamed after writing, so the contents do not depend on the .xlsx ending, and comp has to
    // read the file under that name.
    fs::rename(folder.path() / "new", folder.path() / "new.xlsx");
    ScriptedDialogs dialogs({oldFile.string(), (folder.path() / "new.xlsx").string()});
    EXPECT_EQ(comp(dialogs).oldFileName, "HMM.March.final.xls");
    // "HMM.March.final.xls" splits into the stem HMM and the extension March; "final.xls" is lost
    // from the output names but kept in oldFileName.
    EXPECT_EQ(folder.fileNames(), (Lines{"HMM.March.final.xls", "HMM_CubicValues_updated.March",
                                         "HMM_Filled_updated.March", "new.xlsx"}));
}

// Sets up a pair of sheets with a single changed rate, 1000 to 1100 for the 40Gp of CNSHA, and
// queues the two file answers. Those are enough for one run of comp; a test that runs it again
// needs dialogs of its own.
class RateReport : public testing::Test {
  protected:
    void SetUp() override {
        test::writeHyundaiWorkbook(oldFile, kTwoOrigins);
        test::writeHyundaiWorkbook(newFile, withRate(kTwoOrigins, 0, 1, 1100.0));
        dialogs.answerFile(oldFile.string()).answerFile(newFile.string());
    }
    // A file that cannot be opened gives an empty string, so the searches in the tests then fail
    // instead of throwing.
    static std::string text(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Must be declared before the two paths, whose initialisers call folder.path(); members are
    // built in the order of declaration.
    TempFolder folder;
    fs::path oldFile = folder.path() / "jan.xls";
    fs::path newFile = folder.path() / "feb.xls";
    ScriptedDialogs dialogs;
};

TEST_F(RateReport, ShowReportWritesThePageBesideTheOldSheetAndOpensIt) {
    dialogs.answerChoice(true);
    comp(dialogs);
    const fs::path page = folder.path() / "jan_rate_changes.html";
    EXPECT_EQ(dialogs.openedPages(), Lines{page.string()});
    // Opening the page is the last thing the run does, after the completion box and the choice.
    EXPECT_EQ(dialogs.transcript().back(), "open " + page.string());
    const std::string html = text(page);
    EXPECT_NE(html.find("jan.xls"), std::string::npos);
    EXPECT_NE(html.find("feb.xls"), std::string::npos);
    // The closing bracket before the number pins the start of the cell, so the rate must be shown
    // as 1100 with nothing in front of it and no decimals.
    EXPECT_NE(html.find(">1100</td>"), std::string::npos);
}

TEST_F(RateReport, ClosingTheChoiceWritesNoPage) {
    comp(dialogs);
    EXPECT_TRUE(dialogs.openedPages().empty());
    EXPECT_EQ(folder.fileNames(), (Lines{"feb.xls", "jan.xls", "jan_CubicValues_updated.xls",
                                         "jan_Filled_updated.xls"}));
}

// Both rounds share the folder, so the second also saves over the updated workbooks of the first.
// In each round the job itself succeeds and returns its one difference; the trouble with the page
// only adds a warning.
TEST_F(RateReport, APageThatCannotBeWrittenOrOpenedIsAWarningAfterTheJob) {
    for (const bool writable : {false, true}) {
        SCOPED_TRACE(writable ? "no browser" : "cannot write");
        // A folder that is not empty takes the page's name in the first round and is cleared away
        // before the second.
        if (!writable)
            fs::create_directories(folder.path() / "jan_rate_changes.html" / "x");
        else
            fs::remove_all(folder.path() / "jan_rate_changes.html");
        ScriptedDialogs run({oldFile.string(), newFile.string()});
        run.answerChoice(true).browserOpens(false);
        EXPECT_EQ(comp(run).differences.size(), 1u);
        // Box 0 is the completion box and box 1 the warning. The choice is not counted among the
        // boxes.
        ASSERT_EQ(run.boxes().size(), 2u);
        EXPECT_EQ(run.boxes()[1].kind, BoxKind::Warning);
        EXPECT_EQ(run.boxes()[1].title, "Rate changes");
        EXPECT_NE(run.boxes()[1].text.find("jan_rate_changes.html"), std::string::npos);
        // A failed attempt to open the page is still recorded, whereas a page that could not be
        // written is not offered to the browser at all.
        EXPECT_EQ(run.openedPages().size(), writable ? 1u : 0u);
        // Without a browser the user still learns where the page is.
        if (writable) {
            EXPECT_EQ(run.boxes()[1].text, "No browser could be started. The report is saved as " +
                                               fs::absolute(folder.path() / "jan_rate_changes.html")
                                                   .lexically_normal()
                                                   .string());
        }
    }
}

TEST_F(RateReport, ANamedPageIsWrittenBeforeTheCompletionBoxAndNoChoiceIsOffered) {
    const fs::path page = folder.path() / "changes.html";
    bool writtenAtCompletion = false;
    // Looks at the disk at the moment a box is shown, since checking after comp returns could not
    // tell which came first.
    dialogs.onBox([&](const test::RecordedBox&) { writtenAtCompletion = fs::exists(page); });
    comp(dialogs, {.path = page.string()});
    EXPECT_TRUE(writtenAtCompletion);
    EXPECT_EQ(dialogs.transcript().back(), "box information Process Status: Process Completed");
    EXPECT_NE(text(page).find("<td>CNSHA</td>"), std::string::npos);
}

// Asked for by name, the page is one of the job's outputs.
TEST_F(RateReport, ANamedPageThatCannotBeWrittenFailsTheJob) {
    // The missing parent folders are not created for the page, so writing it fails, and this time
    // comp throws before the completion box instead of warning after it.
    EXPECT_ANY_THROW(comp(dialogs, {.path = (folder.path() / "no" / "such" / "p.html").string()}));
    EXPECT_TRUE(dialogs.boxes().empty());
}

}  // namespace
}  // namespace ratedesk
