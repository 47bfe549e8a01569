#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <thread>

namespace ratedesk {

// Starts a thread running its function; std::jthread by default, a failing
// one in tests.
using StartWorker = std::function<std::jthread(std::function<void()>)>;

struct WorkerPoolOptions {
    unsigned workers = 0;  // 0: one per core; never more than there are jobs
    StartWorker startWorker;
    // Told once when fewer threads could be started than asked for: how
    // many work (the calling thread among them), of how many, and why.
    std::function<void(unsigned working, unsigned asked, const std::string& cause)> shortOfThreads;
};

// Runs work(job) once for every job of order, on the calling thread and up
// to workers - 1 more, each worker taking the next job of order as it is
// free; returns when every job is done. A worker that cannot be started
// leaves the jobs to those that could (the calling thread at least). work
// is called from several threads at once and must not throw; where its
// results go (each job's own slot keeps them in the jobs' order) is its
// own business.
void runOnWorkers(std::span<const std::size_t> order, const WorkerPoolOptions& options,
                  const std::function<void(std::size_t job)>& work);

}  // namespace ratedesk
