// The journal's history: a job's own details kept beside its record (never
// in the record), jobs newest first without the sign-ins, one refused record
// sent again, and journals of earlier versions read and brought up to date.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/joblog/JobLog.h"
#include "app/joblog/Journal.h"
#include "tests/support/TempFolder.h"

namespace ratedesk {
namespace {

using nlohmann::json;

TEST(JournalHistory, KeepsTheDetailsBesideTheRecordAndListsJobsNewestFirst) {
    test::TempFolder folder;
    const auto file = folder.path() / "journal.sqlite";
    {
        JobLog log({file, "", ""}, nullptr);
        log.push("Login_Details/0x1/", {{"User", "a@b.c"}});
        log.push("Job_Details/Excel_Automation/OOCL/0x1/", {{"Status", "Success"}},
                 {{"tool", "oocl"}, {"sources", {"/r/OOCL.xlsx"}}});
        log.push("Job_Details/Excel_Automation/HSUD/0x1/", {{"Status", "Fail"}});
        const auto jobs = log.jobHistory(10);
        ASSERT_EQ(jobs.size(), 2u);
        EXPECT_EQ(jobs[0].path, "Job_Details/Excel_Automation/HSUD/0x1/");
        EXPECT_TRUE(jobs[0].history.is_null());
        EXPECT_EQ(jobs[1].record, json({{"Status", "Success"}}));
        EXPECT_EQ(jobs[1].history.at("sources"), json({"/r/OOCL.xlsx"}));
        EXPECT_EQ(log.jobHistory(1).size(), 1u);
    }
    // Read again from the file, as `ratedesk log` does.
    const auto journal = Journal::openExisting(file, true);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->jobHistory(10).at(1).history.at("tool"), "oocl");
    EXPECT_EQ(journal->latest(10, JournalFilter::All).size(), 3u);
}

TEST(JournalHistory, SendsOneRefusedRecordAgain) {
    Journal journal = Journal::inMemory();
    const auto refused =
        journal.append("Job_Details/x/", "k1", "{}", "2021-01-01 00:00:00", DeliveryState::Pending);
    const auto other =
        journal.append("Job_Details/x/", "k2", "{}", "2021-01-01 00:00:01", DeliveryState::Pending);
    journal.markRefused(refused, "HTTP 400");
    journal.markRefused(other, "HTTP 400");
    EXPECT_TRUE(journal.requeue(refused));
    EXPECT_FALSE(journal.requeue(refused)) << "no longer refused";
    EXPECT_EQ(journal.stateOf(refused), DeliveryState::Pending);
    EXPECT_EQ(journal.stateOf(other), DeliveryState::Refused);
}

// A journal as the first versions made it: no lease, no history.
void makeOldJournal(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    const char* sql =
        "CREATE TABLE journal (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL,"
        " key TEXT NOT NULL UNIQUE, body TEXT NOT NULL, created TEXT NOT NULL,"
        " state TEXT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0,"
        " last_error TEXT NOT NULL DEFAULT '');"
        "INSERT INTO journal (path, key, body, created, state) VALUES"
        " ('Job_Details/Excel_Automation/HAPAG/0x1/', 'k0', '{\"Status\":\"Success\"}',"
        " '2020-12-31 10:00:00', 'delivered');";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST(JournalHistory, JournalsOfEarlierVersionsAreReadAndBroughtUpToDate) {
    test::TempFolder folder;
    const auto file = folder.path() / "journal.sqlite";
    makeOldJournal(file);
    {
        // Read only: nothing changes, and there is no history to show.
        const auto old = Journal::openExisting(file, true);
        ASSERT_TRUE(old);
        const auto jobs = old->jobHistory(10);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_TRUE(jobs[0].history.is_null());
        EXPECT_EQ(jobs[0].record, json({{"Status", "Success"}}));
    }
    Journal journal(file);
    journal.append("Job_Details/x/", "k1", "{}", "2021-01-01 00:00:00", DeliveryState::Pending,
                   R"({"tool":"hapag"})");
    const auto jobs = journal.jobHistory(10);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].history, json({{"tool", "hapag"}}));
    EXPECT_EQ(jobs[1].key, "k0");
    EXPECT_TRUE(journal.claim(jobs[0].id, std::chrono::seconds(5))) << "the lease column came too";
}

}  // namespace
}  // namespace ratedesk
