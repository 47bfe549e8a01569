// Every declared carrier is whole: recognised from a sheet of its own,
// converted in a batch with its lines counted, its record made and its
// conversion told by ratedesk changes, its dialog asked and its usage line
// and button there. A carrier added to
// carriers/Carriers.cpp without the rest fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/joblog/JobLog.h"
#include "app/jobs/BatchRun.h"
#include "app/jobs/ToolTable.h"
#include "carriers/CarrierRecognition.h"
#include "changes/ChangeFiles.h"
#include "robot/feeding/RobotEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingDirectory.h"
#include "workbook/Files.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;

// Walks the program's own carrier declarations and puts each one through recognition, a batch
// conversion and its interactive converter, using one fixture sheet per carrier. The table of
// sheets supplies the files and the expected line counts, and the first test ties that table to
// the declarations. Each test works in a temporary folder that is also the working directory, with
// a port table and a journal in it. Sheets are copied there before use, so outputs named after
// them stay out of the fixtures.
const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR);

// A sheet of each carrier, and the lines its conversion makes.
struct CarrierSheet {
    Carrier carrier;
    const char* fixture;
    long long lines;
};

// One row per carrier. The lookup takes the first match and the row count is compared with the
// number of declarations, so a second row for a carrier would never be used and would fail the
// first test.
const CarrierSheet kSheets[] = {
    {Carrier::Hyundai, "hyundai/hyundai_rates.xlsx", 21},
    {Carrier::OOCL, "oocl/oocl_realistic.xlsx", 15},
    {Carrier::HSUD, "hsud/hsud_realistic.xlsx", 7},
    {Carrier::HAPAG, "hapag/hapag_rates.xlsx", 11},
    {Carrier::MSC, "msc/msc_rates.xlsx", 17},
};

// Null for a carrier without a row. The batch test leaves such a carrier out of its paths and then
// stops at the size check, before it reads the line count through this pointer.
const CarrierSheet* sheetOf(Carrier carrier) {
    for (const CarrierSheet& sheet : kSheets)
        if (sheet.carrier == carrier) return &sheet;
    return nullptr;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no exception,
// so a search in it finds nothing and the expectation fails.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DeclaredCarriers : public testing::Test {
  protected:
    DeclaredCarriers() : cwd_(folder_.path()) {
        // One port table serves every carrier here. It has to be in the working folder before a
        // conversion starts, since a converter that needs it fails without it.
        fs::copy_file(kFixtures / "msc" / "port_codes.xlsx", folder_.path() / "port_codes.xlsx");
        log_ = std::make_unique<JobLog>(JobLog::Options{folder_.path() / "journal.sqlite", "", ""},
                                        nullptr);
    }

    // The machine name is fixed because it becomes the last part of the record path the batch test
    // expects, "0xabcd/".
    JobEnvironment environment(Dialogs& dialogs) {
        return {*log_, dialogs, [] { return std::string("0xabcd"); },
                [] { return std::chrono::system_clock::now(); }};
    }

    // The sheet copied into the working folder under a name that names no carrier.
    std::string copied(const CarrierSheet& sheet) {
        // The carrier's number keeps the names apart within one folder: a carrier of value 2 with
        // an .xlsx fixture becomes "sheet2.xlsx". The extension is kept from the fixture.
        const fs::path to =
            folder_.path() / ("sheet" + std::to_string(static_cast<int>(sheet.carrier)) +
                              fs::path(sheet.fixture).extension().string());
        fs::copy_file(kFixtures / sheet.fixture, to, fs::copy_options::overwrite_existing);
        return to.string();
    }

    // The order of these members matters: the folder must exist before it becomes the working
    // directory and before the journal is opened in it. Destruction runs the other way, so the
    // journal is closed and the working directory released before the folder goes.
    test::TempFolder folder_;
    test::WorkingDirectory cwd_;
    std::unique_ptr<JobLog> log_;
};

TEST_F(DeclaredCarriers, EachHasASheetHereAndTheTableHoldsNoOther) {
    // Equal sizes and a sheet found for each declaration together mean that the table has no
    // carrier beyond the declared ones.
    ASSERT_EQ(carrierDeclarations().size(), std::size(kSheets));
    for (const CarrierDeclaration& declared : carrierDeclarations())
        EXPECT_NE(sheetOf(declared.carrier), nullptr) << declared.title << " has no sheet here";
}

TEST_F(DeclaredCarriers, EachIsRecognisedAndConvertsInABatchWithItsLinesAndRecord) {
    std::vector<std::string> paths;
    for (const CarrierDeclaration& declared : carrierDeclarations())
        if (const CarrierSheet* sheet = sheetOf(declared.carrier)) paths.push_back(copied(*sheet));
    // The loops below use one index for both paths and declarations. A carrier left out above
    // would shift every later pair, so the test stops here.
    ASSERT_EQ(paths.size(), carrierDeclarations().size());

    for (std::size_t i = 0; i < paths.size(); ++i) {
        const Carrier carrier = carrierDeclarations()[i].carrier;
        SCOPED_TRACE(std::string(carrierTitle(carrier)));
        const workbook::Workbook book = workbook::openWorkbook(workbook::fileSystemPath(paths[i]));
        // The file name is handed over as well as the book, which is why the copy has a neutral
        // name: the contents alone must decide.
        EXPECT_EQ(recognise(book, fs::path(paths[i]).filename().string()).carrier(), carrier);
    }

    test::ScriptedDialogs unused;
    JobEnvironment env = environment(unused);
    BatchOptions options;
    // With two workers sheets may finish in a different order than they were given; the checks
    // below still expect outcome i to belong to path i.
    options.workers = 2;
    const std::vector<SheetOutcome> outcomes = runBatch(paths, env, options);
    ASSERT_EQ(outcomes.size(), paths.size());
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const CarrierDeclaration& declared = carrierDeclarations()[i];
        const SheetOutcome& outcome = outcomes[i];
        SCOPED_TRACE(std::string(declared.title));
        EXPECT_EQ(outcome.state, SheetState::Converted) << outcome.cause;
        EXPECT_EQ(outcome.carrier, declared.title);
        EXPECT_EQ(outcome.lines, sheetOf(declared.carrier)->lines);
        const OutputNames outputs = declared.outputs(paths[i]);
        // The order is part of the expectation: the Filled workbook first, then the CubicValues
        // one.
        EXPECT_EQ(outcome.outputs, (std::vector<std::string>{outputs.filled, outputs.cubicValues}));
        for (const std::string& output : outcome.outputs) EXPECT_TRUE(fs::is_regular_file(output));
        // ratedesk changes tells its conversion by the declared line check.
        EXPECT_EQ(changes::readConversionFiles(outputs.filled).conversion.carrier,
                  declared.carrier);
        // Whether a record is due depends on the converter's entry. With a job there must be a
        // record, its path and a journal id; without one the record must be null.
        const ToolEntry& converter = converterEntry(declared.carrier);
        if (converter.job) {
            EXPECT_EQ(outcome.recordPath, std::string(converter.job->pathPrefix) + "0xabcd/");
            EXPECT_TRUE(outcome.record.is_object()) << outcome.record;
            EXPECT_NE(outcome.journalId, 0);
        } else {
            EXPECT_TRUE(outcome.record.is_null()) << outcome.record;
        }
    }
}

TEST_F(DeclaredCarriers, EachAsksWithItsDialogAndHasItsButtonAndUsageLine) {
    const std::string form =
        fileText(fs::path(RATEDESK_SOURCE_DIR) / "resources" / "UserInterface.ui");
    const std::string usage = toolUsage();
    for (const CarrierDeclaration& declared : carrierDeclarations()) {
        SCOPED_TRACE(std::string(declared.title));
        const ToolEntry& converter = converterEntry(declared.carrier);
        EXPECT_EQ(converter.title, std::string(declared.title) + " converter");
        EXPECT_EQ(converter.button, declared.button);
        // The form is searched as plain text for the name attribute, so a renamed button fails
        // here without a window being opened.
        EXPECT_NE(form.find("name=\"" + std::string(declared.button) + "\""), std::string::npos);
        // Compares addresses: the command must lead to the very same table entry, not to one that
        // looks alike.
        EXPECT_EQ(commandEntry("convert", declared.command), &converter);
        EXPECT_NE(usage.find("ratedesk convert " + std::string(declared.command) + " FILE"),
                  std::string::npos)
            << usage;
        ASSERT_NE(converter.counts, nullptr);
        // check and changes find its CubicValues workbook beside its Filled one.
        EXPECT_NE(std::find(kOutputNamings.begin(), kOutputNamings.end(), declared.outputs),
                  kOutputNamings.end());

        // New dialogs for each carrier, so that exactly one request can be expected below.
        test::ScriptedDialogs dialogs;
        dialogs.answerFile(copied(*sheetOf(declared.carrier)));
        JobEnvironment env = environment(dialogs);
        RobotEnvironment robot = RobotEnvironment::withoutInput();
        ToolServices services{.dialogs = dialogs, .robot = robot, .options = {}};
        const JobOutcome outcome = runTool(converter, env, services);
        EXPECT_TRUE(outcome.succeeded) << outcome.cause;
        ASSERT_EQ(dialogs.requests().size(), 1u);
        // The title asked is held against both the file request and the declaration, so the two
        // cannot drift apart.
        EXPECT_EQ(dialogs.requests()[0].title, carrierFileRequest(declared.carrier).title);
        EXPECT_EQ(dialogs.requests()[0].title, declared.dialogTitle);
    }
}

}  // namespace
}  // namespace ratedesk
