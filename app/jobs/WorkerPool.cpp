#include "app/jobs/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

namespace ratedesk {

void runOnWorkers(std::span<const std::size_t> order, const WorkerPoolOptions& options,
                  const std::function<void(std::size_t job)>& work) {
    if (order.empty()) return;
    unsigned workers = options.workers ? options.workers : std::thread::hardware_concurrency();
    workers = std::clamp<unsigned>(workers, 1, static_cast<unsigned>(order.size()));

    std::atomic<std::size_t> next{0};
    const auto takeJobs = [&] {
        for (std::size_t n = next++; n < order.size(); n = next++) work(order[n]);
    };
    std::vector<std::jthread> pool;
    for (unsigned w = 1; w < workers; ++w) {
        try {
            pool.push_back(options.startWorker ? options.startWorker(takeJobs)
                                               : std::jthread(takeJobs));
        } catch (const std::exception& e) {
            // The threads there are, this one at least, take the jobs.
            if (options.shortOfThreads)
                options.shortOfThreads(static_cast<unsigned>(pool.size() + 1), workers, e.what());
            break;
        }
    }
    takeJobs();
}

}  // namespace ratedesk
