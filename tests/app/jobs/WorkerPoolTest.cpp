// The batch's threads: every job done once, its result in its own slot
// whatever thread ran it, jobs side by side, and threads that cannot start.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/jobs/WorkerPool.h"

namespace ratedesk {
namespace {

// Exercises runOnWorkers with counted, failing and default thread starts, and checks which jobs
// ran, on how many threads and in what order. The calling thread works too, so a pool of n workers
// starts n - 1 threads. Results are read without a lock after the call, which relies on it
// returning when all jobs have ended. This helper fills the list through reverse iterators, so a
// count of 3 gives 2, 1, 0 and a job's number differs from its place in the list.
std::vector<std::size_t> reversedJobs(std::size_t count) {
    std::vector<std::size_t> order(count);
    std::iota(order.rbegin(), order.rend(), std::size_t{0});
    return order;
}

// Counts the threads it starts.
StartWorker countingStarts(std::atomic<unsigned>& started) {
    // Holds the counter by reference, so the counter must outlive every call of the returned
    // function.
    return [&started](std::function<void()> work) {
        ++started;
        return std::jthread(std::move(work));
    };
}

TEST(WorkerPool, EveryJobIsDoneOnceWithItsResultInItsOwnSlot) {
    for (const unsigned workers : {1u, 2u, 4u, 16u}) {
        for (const std::size_t jobs : {std::size_t{1}, std::size_t{7}, std::size_t{200}}) {
            SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(jobs) + " jobs");
            // Sized once and never resized, since atomics can be neither copied nor moved.
            std::vector<std::atomic<int>> runs(jobs);
            std::vector<std::size_t> results(jobs);
            std::atomic<unsigned> started{0};
            const WorkerPoolOptions options{
                .workers = workers, .startWorker = countingStarts(started), .shortOfThreads = {}};
            runOnWorkers(reversedJobs(jobs), options, [&](std::size_t job) {
                ++runs[job];
                // No lock is needed: each job writes its own element, and different elements of a
                // vector may be written at the same time.
                results[job] = job * job;
            });
            for (std::size_t job = 0; job < jobs; ++job) {
                EXPECT_EQ(runs[job].load(), 1) << "job " << job;
                EXPECT_EQ(results[job], job * job) << "job " << job;
            }
            // The calling thread is one of them; never more than the jobs.
            EXPECT_EQ(started.load(), std::min<std::size_t>(workers, jobs) - 1);
        }
    }
}

TEST(WorkerPool, OneWorkerIsTheCallingThreadTakingTheJobsInTheirOrder) {
    // Neither rising nor falling, so a pool that sorted the jobs or counted through them would be
    // noticed.
    const std::vector<std::size_t> order{3, 0, 4, 1, 2};
    // Plain vectors filled without a lock, which is sound just because one thread does all the
    // work here.
    std::vector<std::size_t> taken;
    std::vector<std::thread::id> threads;
    runOnWorkers(order, {.workers = 1, .startWorker = {}, .shortOfThreads = {}},
                 [&](std::size_t job) {
                     taken.push_back(job);
                     threads.push_back(std::this_thread::get_id());
                 });
    EXPECT_EQ(taken, order);
    for (const std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// Each job waits for all the others to begin: the pool ends only when its
// workers run them side by side.
TEST(WorkerPool, ItsWorkersRunJobsSideBySide) {
    constexpr std::size_t kWorkers = 4;
    // Opens when four jobs have arrived. With fewer workers the first ones would wait for ever, so
    // a fault shows as a test that hangs, not as a failed check.
    std::latch allBegun(kWorkers);
    std::atomic<std::size_t> done{0};
    runOnWorkers(reversedJobs(kWorkers),
                 {.workers = kWorkers, .startWorker = {}, .shortOfThreads = {}}, [&](std::size_t) {
                     allBegun.arrive_and_wait();
                     ++done;
                 });
    EXPECT_EQ(done.load(), kWorkers);
}

TEST(WorkerPool, NoJobsStartNoThreadAndOnePerCoreIsTheDefault) {
    std::atomic<unsigned> started{0};
    bool called = false;
    // No jobs is a case of its own: min(workers, jobs) - 1 in unsigned numbers would wrap round to
    // a huge count instead of giving 0.
    runOnWorkers({}, {.workers = 8, .startWorker = countingStarts(started), .shortOfThreads = {}},
                 [&](std::size_t) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(started.load(), 0u);

    const std::size_t jobs = 64;
    // started is still 0 from the first half, so it can be used again. Zero workers asks for one
    // per core: 8 cores and 64 jobs give 7 starts.
    runOnWorkers(reversedJobs(jobs),
                 {.workers = 0, .startWorker = countingStarts(started), .shortOfThreads = {}},
                 [](std::size_t) {});
    // hardware_concurrency may return 0 when the number is unknown; one worker is then expected.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(started.load(), std::min<std::size_t>(cores, jobs) - 1);
}

// A thread that cannot be started leaves the jobs to those that could, and
// says so once: how many work, of how many, and why.
TEST(WorkerPool, ThreadsThatCannotStartLeaveTheJobsToTheOthers) {
    for (const unsigned startable : {0u, 1u, 2u}) {
        SCOPED_TRACE(startable);
        unsigned tries = 0;
        std::vector<std::string> told;
        WorkerPoolOptions options;
        options.workers = 4;
        options.startWorker = [&](std::function<void()> work) {
            // Compares the count before this try: with startable 2, tries 0 and 1 succeed and the
            // third throws. The counter is not atomic, so starts must not come from several
            // threads at once.
            if (tries++ >= startable)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again),
                    "cannot create a thread");
            return std::jthread(std::move(work));
        };
        options.shortOfThreads = [&](unsigned working, unsigned asked, const std::string& cause) {
            told.push_back(std::to_string(working) + " of " + std::to_string(asked) + ": " + cause);
        };
        std::vector<std::atomic<int>> runs(50);
        runOnWorkers(reversedJobs(runs.size()), options, [&](std::size_t job) { ++runs[job]; });
        for (const std::atomic<int>& count : runs) EXPECT_EQ(count.load(), 1);
        EXPECT_EQ(tries, startable + 1) << "no start is tried after one failed";
        // With startable 2 the report reads "3 of 4": two started threads and the calling one.
        // With 0 it reads "1 of 4", and the caller does all 50 jobs alone.
        ASSERT_EQ(told.size(), 1u);
        // rfind from position 0 tests for a prefix; std::system_error adds the error code's own
        // text after the message.
        EXPECT_EQ(told[0].rfind(std::to_string(startable + 1) + " of 4: cannot create a thread", 0),
                  0u)
            << told[0];
    }
}

}  // namespace
}  // namespace ratedesk
