// What the converter tools that fail by throwing do alike: suites run for each
// tool of a table here, or instantiated by each carrier's own tool test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "template/PortCodes.h"
#include "tests/carriers/ConverterTools.h"
#include "tests/support/ScriptedDialogs.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using test::ConverterTool;
using test::ScriptedDialogs;
using Lines = std::vector<std::string>;

// Names the instantiated tests after the tool instead of by index; gtest needs these names to be
// unique within a suite.
std::string toolName(const testing::TestParamInfo<ConverterTool>& info) { return info.param.name; }

// Adds nothing to the fixture: the separate type gives these tests a suite name that can be
// instantiated with its own list of tools.
class ConverterToolIcon : public test::ConverterToolTest {};

// An answer is queued for the file dialog but must still be unused at the end. Together with the
// empty request list this shows that the tool stopped on the icon before asking for a sheet, so
// the path under /nowhere is never needed.
TEST_P(ConverterToolIcon, MissingIconFailsBeforeTheDialog) {
    ScriptedDialogs dialogs({"/nowhere/" + tool().stem + ".xls"});
    dialogs.iconMissing();
    try {
        tool().run(dialogs);
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Ondrel.ico"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(dialogs.boxes().empty());
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_EQ(dialogs.unusedAnswers(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Tools, ConverterToolIcon,
                         testing::Values(test::hsudTool(), test::ooclTool(), test::hapagTool(),
                                         test::hyundaiTool()),
                         toolName);

class ConverterToolSave : public test::ConverterToolTest {};

// A CubicValues name that cannot be replaced fails the save before the
// Filled workbook is put in place.
TEST_P(ConverterToolSave, CubicValuesThatCannotBeSavedLeavesNoFilled) {
    fixturePortTable();
    const fs::path sheet = fixtureSheet();
    // Puts a non-empty folder where the CubicValues file should go. A file cannot be renamed over
    // a directory, and the content keeps a plain remove from clearing the way.
    fs::create_directories(rates_ / tool().cubicValues() / "occupied");
    ScriptedDialogs dialogs({sheet.string()});
    EXPECT_ANY_THROW(tool().run(dialogs));
    // Checked before the first rename: no new Filled beside an old CubicValues.
    EXPECT_FALSE(fs::exists(rates_ / tool().filled()));
    // A failed save must also clean up after itself: no name with this prefix may be left beside
    // the sheet.
    for (const auto& entry : fs::directory_iterator(rates_))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".ratedesk-")) << entry.path();
    EXPECT_TRUE(dialogs.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Tools, ConverterToolSave,
                         testing::Values(test::hsudTool(), test::ooclTool(), test::hapagTool(),
                                         test::hyundaiTool()),
                         toolName);

}  // namespace

using test::ConverterToolFailure;
using test::MarkingToolRun;

// A full successful run, compared with the expectations held in the test parameter: the returned
// counts, the dialog transcript, the box details and the saved files.
TEST_P(MarkingToolRun, ConvertsSavesShowsItsBoxesAndReturnsTheResult) {
    const auto& [tool, run] = GetParam();
    portTable(fixtures_ / kPortCodesFile);
    ScriptedDialogs dialogs({source(run.sheet, run.source).string()});
    Lines onDiskAtWarning;
    // Lists the rates folder at the moment the Warning box is shown, since looking after the run
    // could not tell whether the files were saved before or after it. Without such a box the list
    // stays empty.
    dialogs.onBox([&](const test::RecordedBox& box) {
        if (box.title == "Warning") onDiskAtWarning = rateFiles();
    });

    const MismatchResult result = tool.run(dialogs);

    EXPECT_EQ(result.fileName, run.result.fileName);
    EXPECT_EQ(result.lineCount, run.result.lineCount);
    EXPECT_EQ(result.polMismatches, run.result.polMismatches);
    EXPECT_EQ(result.podMismatches, run.result.podMismatches);
    EXPECT_EQ(result.unresolved, run.result.unresolved);

    EXPECT_EQ(dialogs.transcript(), run.transcript);
    // Fatal on a mismatch, because the next line indexes the first box; run.boxes therefore has to
    // be at least 1.
    ASSERT_EQ(dialogs.boxes().size(), run.boxes);
    EXPECT_EQ(dialogs.boxes()[0].details, run.details);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(test::requestText(dialogs.requests()[0]), "/ | excel files *.xls | all files *.*");
    EXPECT_EQ(onDiskAtWarning, run.atWarning) << "the warning came before both saves";
    run.expectSaved(rates_);
}

// Instantiated by each carrier's tool test with its own failures.
TEST_P(ConverterToolFailure, FailsBeforeWritingAnything) {
    const auto& [tool, c] = GetParam();
    switch (c.table) {
        case test::PortTable::Fixture:
            portTable(fixtures_ / tool.portTable);
            break;
        case test::PortTable::Missing:
            break;
        case test::PortTable::NotAWorkbook:
            // Comma-separated text under the workbook's file name, so the file is found but its
            // content is no workbook.
            std::ofstream(folder_.path() / kPortCodesFile) << "Code,Name\nCNSHA,Shanghai\n";
            break;
        case test::PortTable::NumberInColumnE:
            portTable(test::kCarrierFixtures / "ports" / "port_codes_number_name.xlsx");
            break;
    }
    fs::create_directories(rates_);
    std::string answer;
    // The fixture has three forms: null writes a text file under the tool's own file name, an
    // empty name leaves the dialog's answer empty, and any other name is copied in under the
    // tool's stem with the fixture's extension kept.
    if (c.fixture == nullptr) {
        answer = (rates_ / tool.textFile).string();
        std::ofstream(answer) << "not a workbook";
    } else if (*c.fixture != '\0') {
        answer = source(c.fixture, tool.stem + fs::path(c.fixture).extension().string()).string();
    }
    ScriptedDialogs dialogs({answer});
    try {
        tool.run(dialogs);
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
    }
    EXPECT_EQ(rateFiles(), answer.empty() ? Lines{} : Lines{fs::path(answer).filename().string()});
    // The transcript ends with the question: a failure shows no box of its own, and even a missing
    // port table is reported after the sheet was asked for.
    EXPECT_EQ(dialogs.transcript(), (Lines{"owner centred", "ask " + tool.dialogTitle}));
    // Nothing beside the port table in the working folder either.
    Lines working{rates_.filename().string()};
    // Put in front because the lists are compared in order, with the port table expected before
    // the rates folder.
    if (c.table != test::PortTable::Missing)
        working.insert(working.begin(), std::string(kPortCodesFile));
    EXPECT_EQ(folder_.fileNames(), working);
}

}  // namespace ratedesk
