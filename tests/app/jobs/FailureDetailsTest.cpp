// Failure boxes keep their title and text and carry the cause as their
// details, the cause the command line prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/joblog/JobLog.h"
#include "app/jobs/ToolTable.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingDirectory.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;

// Makes a job fail in several ways and checks that the box shown last has the expected title and
// text, with the outcome's whole cause as its details. Each case arranges its own failure in a new
// working folder and returns the answer for the file dialog. The tool then runs through the same
// table entry and job run as any other, with scripted dialogs recording the boxes.
const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR);

struct FailureCase {
    const char* name;
    ToolId tool;
    // Makes the failure in the working folder; returns the file the dialog
    // answers with ("" cancels it).
    std::function<std::string(const fs::path& folder)> arrange;
    const char* causeNames;  // part of the cause
    // Defaults for the box most cases share; only the MSC case overrides them.
    const char* boxTitle = "Error";
    const char* boxText = "Invalid Excel File";
};

// The copy throws if the name is already taken, which holds because every case starts with an
// empty folder.
std::string copied(const fs::path& fixture, const fs::path& folder, const char* as) {
    fs::copy_file(fixture, folder / as);
    return (folder / as).string();
}

TEST(FailureDetails, EveryFailureBoxKeepsItsTextAndCarriesTheCause) {
    const FailureCase cases[] = {
        {"cancelled dialog", Carrier::Hyundai, [](const fs::path&) { return std::string(); },
         "the file dialog was cancelled"},
        {"cancelled second dialog", ToolId::RateDifference,
         [](const fs::path&) { return std::string(); }, "the file dialog was cancelled"},
        {"missing port table", Carrier::HSUD,
         [](const fs::path& folder) {
             // Only the sheet is copied. The port table is left out on purpose, and the cause must
             // name it.
             return copied(kFixtures / "hsud" / "hsud_base.xlsx", folder, "SUD.xlsx");
         },
         "port_codes.xlsx"},
        {"sheet and cell", Carrier::HSUD,
         [](const fs::path& folder) {
             // With the port table present the job gets as far as the sheet, so the cause names a
             // cell and not a missing file.
             fs::copy_file(kFixtures / "hsud" / "port_codes.xlsx", folder / "port_codes.xlsx");
             return copied(kFixtures / "hsud" / "hsud_number_in_pol.xlsx", folder, "SUD.xlsx");
         },
         "cell H5"},
        {"output taken by a folder", Carrier::Hyundai,
         [](const fs::path& folder) {
             // HMM.xlsx would be saved as HMM_Filled.xls, and a folder now holds that name. The
             // folder inside it keeps it from being removed as an empty one could be.
             fs::create_directories(folder / "HMM_Filled.xls" / "inside");
             return copied(kFixtures / "hyundai" / "hyundai_rates.xlsx", folder, "HMM.xlsx");
         },
         "HMM_Filled.xls"},
        {"MSC's own box", Carrier::MSC,
         [](const fs::path& folder) {
             return copied(kFixtures / "msc" / "msc_rates.xlsx", folder, "MSC.xlsx");
         },
         "port_codes.xlsx", "Process Status", "Error File Type"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the working directory and the journal, so it is destroyed after both
        // have let go of it.
        test::TempFolder folder;
        test::WorkingDirectory cwd(folder.path());
        JobLog log(JobLog::Options{folder.path() / "journal.sqlite", "", ""}, nullptr);
        test::ScriptedDialogs dialogs;
        dialogs.answerFile(c.arrange(folder.path()));
        JobEnvironment env{log, dialogs, [] { return std::string("0xabcd"); },
                           [] { return std::chrono::system_clock::now(); }};
        RobotEnvironment robot = RobotEnvironment::withoutInput();
        ToolServices services{.dialogs = dialogs, .robot = robot, .options = {}};

        const JobOutcome outcome = runTool(toolEntry(c.tool), env, services);

        EXPECT_FALSE(outcome.succeeded);
        EXPECT_NE(outcome.cause.find(c.causeNames), std::string::npos) << outcome.cause;
        // Taking the last of no boxes would be undefined, so the test stops here if none was
        // shown.
        ASSERT_FALSE(dialogs.boxes().empty());
        const test::RecordedBox& box = dialogs.boxes().back();
        EXPECT_EQ(box.title, c.boxTitle);
        EXPECT_EQ(box.text, c.boxText);
        EXPECT_EQ(box.details, outcome.cause);
    }
}

}  // namespace
}  // namespace ratedesk
