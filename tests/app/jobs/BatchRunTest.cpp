// A batch run in a folder of its own: the names each sheet's pair gets, and
// a batch whose worker threads cannot all be started.

#include <gtest/gtest.h>

#include <filesystem>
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
