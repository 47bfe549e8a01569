// Many `ratedesk convert` processes at once, sharing one data folder and
// one database that loses answers: the ground of a batch of conversions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/DatabaseStandIn.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ratedesk::test::LoopbackServer;

struct Job {
    fs::path source;
    // Holds the process's stdout and stderr, apart from the work folder where the conversions
    // write.
    fs::path scratch;
    // Stays -1 until the job has run, so a job that was never started cannot pass as a success.
    int exitCode = -1;
};

// posix_spawn, not fork: the test starts processes from many threads.
int runJob(const Job& job, const std::vector<std::string>& environment) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the child in the order they are added. The folder change comes first,
    // which is why the program can be given the bare file name below.
    posix_spawn_file_actions_addchdir_np(&actions, job.source.parent_path().c_str());
    const std::string out = (job.scratch / "stdout").string();
    const std::string err = (job.scratch / "stderr").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Owns the argument texts. The pointer list built from it stays valid because the strings are
    // not changed or moved again before the spawn.
    std::vector<std::string> args{RATEDESK_PROGRAM, "convert", "hyundai",
                                  job.source.filename().string()};
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A copy for this call: the spawn interface wants non-const pointers, and the environment
    // passed in is shared by the threads.
    std::vector<std::string> env = environment;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int started =
        posix_spawn(&pid, RATEDESK_PROGRAM, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly. There is no child to wait for in that case,
    // so waiting is skipped.
    if (started != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A process ended by a signal has no exit code and is reported as -1, which the test counts as
    // a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 200 jobs, 80 at a time, against a database that loses the answer of every
// fifth write after storing it. Every job exits 0; every record lands once;
// and each record is sent once, plus once more for every answer lost (no
// two processes send the same record).
TEST(ConcurrentJobs, EveryJobSucceedsAndEveryRecordLandsOnceWithOneSendingEach) {
    constexpr int jobs = 200;
    constexpr int atOnce = 80;
    const ratedesk::test::TempFolder root;
    const fs::path work = root.path() / "work";
    fs::create_directories(work);
    LoopbackServer database("fake_rtdb.py");
    // Has to come before the first job, or early writes would go through without losing an answer.
    ratedesk::test::standInRequest("PUT", database.baseUrl() + "/.control.json",
                                   json{{"mode", "drop-after-store"}, {"every", 5}}.dump());

    std::vector<std::string> environment{
        "RATEDESK_DATA_DIR=" + (root.path() / "data").string(),
        "RATEDESK_DATABASE_URL=" + database.baseUrl(), "HOME=" + root.path().string(),
        "XDG_CONFIG_HOME=" + (root.path() / "config").string(), "QT_QPA_PLATFORM=offscreen"};
    // The children receive just the variables listed here, so the search path and the sanitizer
    // settings are passed on by hand when they are set.
    for (const char* pass : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(pass))
            environment.push_back(std::string(pass) + "=" + value);

    // Sized once before the threads start. Each thread then writes to a different element, and the
    // elements do not move, so no lock is needed.
    std::vector<Job> all(jobs);
    for (int i = 0; i < jobs; ++i) {
        char name[32];
        // Job 7 becomes job-007. The distinct names keep the outputs apart and let the check below
        // find each job's record by its file stem.
        std::snprintf(name, sizeof name, "job-%03d", i);
        all[i].source = work / (std::string(name) + ".xls");
        all[i].scratch = root.path() / "runs" / name;
        fs::create_directories(all[i].scratch);
        fs::copy_file(fs::path(RATEDESK_FIXTURES_DIR) / "hyundai" / "hyundai_rates.xls",
                      all[i].source);
    }
    std::atomic<int> next = 0;
    std::vector<std::thread> runners;
    for (int t = 0; t < atOnce; ++t)
        runners.emplace_back([&] {
            // The atomic increment hands each index to one thread. A thread stops at its first
            // index of 200 or more, so with 80 threads the counter ends at 280.
            for (int i; (i = next++) < jobs;) all[i].exitCode = runJob(all[i], environment);
        });
    // Joining makes the exit codes written by the threads visible here; reading them earlier would
    // be a data race.
    for (std::thread& runner : runners) runner.join();

    for (const Job& job : all)
        EXPECT_EQ(job.exitCode, 0)
            << job.source.filename() << ": " << ratedesk::test::fileText(job.scratch / "stderr");

    // Each record is one job's, under its own key.
    const json tree = ratedesk::test::tree(database, "Job_Details/Excel_Automation/Hyundai");
    ASSERT_TRUE(tree.is_object()) << tree;
    ASSERT_EQ(tree.size(), 1u) << "one machine id";
    const json& records = tree.begin().value();
    // A multiset, so that a record stored twice under different keys counts 2 and is noticed. A
    // plain set would hide it.
    std::multiset<std::string> members;
    for (const auto& [key, record] : records.items())
        for (const auto& [member, fields] : record.items()) {
            members.insert(member);
            EXPECT_EQ(fields.at("Status"), "Success") << member;
        }
    EXPECT_EQ(records.size(), static_cast<std::size_t>(jobs));
    for (const Job& job : all)
        EXPECT_EQ(members.count(job.source.stem().string()), 1u) << job.source.filename();

    const std::size_t puts = ratedesk::test::putRequests(database).size();
    const auto dropped = ratedesk::test::tree(database, ".dropped").get<std::size_t>();
    // Guards the next check: with no lost answer it would hold without a single record having been
    // sent again.
    EXPECT_GT(dropped, 0u);
    // For example, 49 lost answers must give exactly 249 writes. More would mean that two
    // processes sent the same record, fewer that a lost answer was not followed by a second
    // sending.
    EXPECT_EQ(puts, jobs + dropped);
}

}  // namespace
