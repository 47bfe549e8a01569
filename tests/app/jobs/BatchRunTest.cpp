// A batch run in a folder of its own: the names each sheet's pair gets, the
// order sheets are taken in and their outcomes come back in, and a batch
// whose worker threads cannot all be started.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/joblog/JobLog.h"
#include "app/jobs/BatchRun.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingDirectory.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;

class BatchRun : public testing::Test {
  protected:
    BatchRun() : cwd_(folder_.path()) {
        log_ = std::make_unique<JobLog>(JobLog::Options{folder_.path() / "journal.sqlite", "", ""},
                                        nullptr);
    }

    JobEnvironment env() {
        return {*log_, dialogs_, [] { return std::string("0xabcd"); },
                [] { return std::chrono::system_clock::now(); }};
    }

    test::TempFolder folder_;
    test::WorkingDirectory cwd_;
    std::unique_ptr<JobLog> log_;
    test::ScriptedDialogs dialogs_;
};

// Decided from the names alone, before anything runs.
TEST_F(BatchRun, SheetsWhoseNamesCoincideAreNamedApartInBatchOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> sheets;
        std::optional<Carrier> carrier;
        std::vector<std::string> filled;  // the converters' Filled name of each
        std::vector<std::string> apartFrom;
    };
    const std::vector<Case> cases = {
        {"cut at the first dot",
         {"in/HMM.March.xlsx", "in/HMM.April.xlsx", "in/HMM.May.xlsx"},
         Carrier::Hyundai,
         {"in/HMM_Filled.xls", "in/HMM.April.xlsx_Filled.xls", "in/HMM.May.xlsx_Filled.xls"},
         {"", "in/HMM.March.xlsx", "in/HMM.March.xlsx"}},
        {"two extensions",
         {"X.xls", "X.xlsx"},
         std::nullopt,
         {"X_Filled.xls", "X.xlsx_Filled.xls"},
         {"", "X.xls"}},
        {"the whole name taken too: a copy number",
         {"A.x", "A", "A.y"},
         Carrier::HSUD,
         {"A_Filled.xls", "A (2)_Filled.xls", "A.y_Filled.xls"},
         {"", "A.x", "A.x"}},
        {"other folders do not coincide",
         {"a/HMM.xls", "b/HMM.xls"},
         Carrier::OOCL,
         {"a/HMM_Filled.xls", "b/HMM_Filled.xls"},
         {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SheetNames> names = batchOutputNames(c.sheets, c.carrier);
        ASSERT_EQ(names.size(), c.sheets.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            const BatchPair* converter = names[i].under(kConverterNaming);
            ASSERT_TRUE(converter);
            EXPECT_EQ(converter->names.filled, c.filled[i]);
            EXPECT_EQ(converter->apartFrom, c.apartFrom[i]);
            EXPECT_EQ(names[i].under(kMscNaming) != nullptr, !c.carrier)
                << "MSC's names for auto alone";
        }
    }
    // MSC cuts five characters: mut100.xls and mut101.xls both make mut10_.
    const std::vector<std::string> msc{"mut100.xls", "mut101.xls"};
    const std::vector<SheetNames> names = batchOutputNames(msc, Carrier::MSC);
    EXPECT_EQ(names[0].under(kMscNaming)->names.cubicValues, "mut10_Cubicval.xlsx");
    EXPECT_EQ(names[1].under(kMscNaming)->names.cubicValues, "mut101.xls_Cubicval.xlsx");
    EXPECT_EQ(names[1].under(kMscNaming)->apartFrom, "mut100.xls");
    EXPECT_FALSE(names[1].under(kConverterNaming));
}

// The largest sheet first, one at a time on one worker, told as each starts
// and ends; the outcomes in the order of the sheets; the dialogs of the
// batch's environment never asked.
TEST_F(BatchRun, SheetsRunLargestFirstAndTheirOutcomesComeBackInTheirOrder) {
    fs::copy_file(fs::path(RATEDESK_FIXTURES_DIR) / "hyundai/hyundai_rates.xlsx", "rates.xlsx");
    const auto write = [](const char* name, std::size_t size) {
        std::ofstream(name, std::ios::binary) << std::string(size, 'x');
    };
    write("small.xlsx", 10);
    write("middle.xlsx", 100);
    const std::vector<std::string> sheets{"small.xlsx", "rates.xlsx", "middle.xlsx"};
    ASSERT_GT(fs::file_size("rates.xlsx"), 100u);

    std::vector<std::string> told;
    BatchOptions options;
    options.workers = 1;
    options.progress = [&](const BatchProgress& progress) {
        std::string line = std::to_string(progress.done) + "/" + std::to_string(progress.total);
        for (const std::string& running : progress.running) line += " " + running;
        told.push_back(line);
    };
    JobEnvironment batchEnv = env();
    const std::vector<SheetOutcome> outcomes = runBatch(sheets, batchEnv, options);

    EXPECT_EQ(told, (std::vector<std::string>{"0/3 rates.xlsx", "1/3", "1/3 middle.xlsx", "2/3",
                                              "2/3 small.xlsx", "3/3"}));
    ASSERT_EQ(outcomes.size(), sheets.size());
    for (std::size_t i = 0; i < sheets.size(); ++i) EXPECT_EQ(outcomes[i].path, sheets[i]);
    EXPECT_EQ(outcomes[0].state, SheetState::Failed);
    EXPECT_EQ(outcomes[1].state, SheetState::Converted) << outcomes[1].cause;
    EXPECT_EQ(outcomes[1].carrier, "Hyundai");
    EXPECT_EQ(outcomes[1].lines, 21);
    EXPECT_EQ(outcomes[2].state, SheetState::Failed);
    for (const std::size_t failed : {0u, 2u}) {
        EXPECT_TRUE(outcomes[failed].carrier.empty());
        EXPECT_FALSE(outcomes[failed].cause.empty());
        EXPECT_EQ(outcomes[failed].journalId, 0) << "recognition failed: no job, no record";
    }
    EXPECT_TRUE(dialogs_.transcript().empty()) << dialogs_.transcript().front();
    EXPECT_TRUE(dialogs_.progress().empty());
}

// Collected sheets: the skipped outputs and the unreadable entries follow
// the sheets' outcomes, with their causes.
TEST_F(BatchRun, SkippedAndUnreadableEntriesFollowTheSheets) {
    std::ofstream("small.xlsx", std::ios::binary) << "x";
    const BatchSheets found{.sheets = {"small.xlsx"},
                            .skipped = {"a_Filled.xls"},
                            .unreadable = {{"gone.xlsx", "no such file or folder"}}};
    JobEnvironment batchEnv = env();
    const std::vector<SheetOutcome> outcomes = runBatch(found, batchEnv, BatchOptions{});
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].path, "small.xlsx");
    EXPECT_EQ(outcomes[1].path, "a_Filled.xls");
    EXPECT_EQ(outcomes[1].state, SheetState::Skipped);
    EXPECT_EQ(outcomes[1].cause, "named as one of our outputs");
    EXPECT_EQ(outcomes[2].path, "gone.xlsx");
    EXPECT_EQ(outcomes[2].state, SheetState::Failed);
    EXPECT_EQ(outcomes[2].cause, "no such file or folder");
}

// A thread that cannot be started leaves the sheets to those that could.
TEST_F(BatchRun, AWorkerThatCannotStartLeavesTheSheetsToTheOthers) {
    std::vector<std::string> sheets;
    for (const char* name : {"a.xlsx", "b.xlsx", "c.xlsx", "d.xlsx"}) {
        fs::copy_file(fs::path(RATEDESK_FIXTURES_DIR) / "hyundai/hyundai_rates.xlsx", name);
        sheets.emplace_back(name);
    }
    for (const unsigned started : {0u, 1u}) {
        SCOPED_TRACE(started);
        unsigned tries = 0;
        std::vector<std::string> notices;
        BatchOptions options;
        options.carrier = Carrier::Hyundai;
        options.workers = 4;
        options.startWorker = [&](std::function<void()> work) {
            if (tries++ >= started)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again),
                    "cannot create a thread");
            return std::jthread(std::move(work));
        };
        options.notice = [&](const std::string& text) { notices.push_back(text); };
        JobEnvironment batchEnv = env();
        const std::vector<SheetOutcome> outcomes = runBatch(sheets, batchEnv, options);
        ASSERT_EQ(outcomes.size(), sheets.size());
        for (const SheetOutcome& outcome : outcomes)
            EXPECT_EQ(outcome.state, SheetState::Converted) << outcome.path << outcome.cause;
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].rfind("converting on " + std::to_string(started + 1) +
                                       " of 4 threads: no more could be started: cannot create a "
                                       "thread",
                                   0),
                  0u)
            << notices[0];
    }
}

}  // namespace
}  // namespace ratedesk
