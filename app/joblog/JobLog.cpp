#include "app/joblog/JobLog.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "app/joblog/Journal.h"
#include "app/joblog/PushId.h"
#include "app/joblog/Timestamp.h"

namespace ratedesk {

namespace {

// A text that is not UTF-8 (a file name in a legacy code page) must not
// make a record unwritable.
std::string recordBody(const nlohmann::json& record) {
    return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Journal openJournal(const std::filesystem::path& file, JournalLockWaits waits, bool hasDatabase,
                    std::string& problem, std::string& notice) {
    const std::string fate = hasDatabase
                                 ? "they are sent to the database from memory and lost if it "
                                   "cannot be reached before the program ends."
                                 : "with no database configured they are not kept anywhere.";
    if (!file.empty()) {
        try {
            Journal journal(file, waits);
            if (!journal.movedAside().empty())
                notice = "The job journal " + file.string() + " was damaged; it was kept as " +
                         journal.movedAside().string() + " and a new one started.";
            return journal;
        } catch (const std::exception& e) {
            problem = std::string("Job records cannot be kept on this computer (") + e.what() +
                      "); " + fate;
        }
    } else {
        problem = "Job records are kept in memory only: no data folder is known; " + fate;
    }
    return Journal::inMemory();
}

// A lease outlives the request it covers, so that a record is not sent
// twice while its answer is on the way.
constexpr std::chrono::milliseconds kLeaseMargin{5000};

// At the end, after the worker's grace: how long a lock is still waited for.
constexpr std::chrono::milliseconds kLastLockWait{1000};

}  // namespace

struct JobLog::Impl {
    Options options;
    std::unique_ptr<RecordTransport> transport;
    std::string problem;
    std::string notice;
    mutable std::mutex journalMutex;  // one connection, two threads
    Journal journal;
    PushIdGenerator pushIds;

    // The worker's side.
    std::mutex wakeMutex;
    std::condition_variable wake;
    std::condition_variable delivered;  // after every delivery round
    bool woken = false;
    bool stopping = false;
    bool workerDone = false;
    std::uint64_t rounds = 0;  // delivery rounds finished
    // What status() tells, under wakeMutex.
    std::string lastCause;
    std::chrono::steady_clock::time_point lastFailure;  // when lastCause came about
    DeliveryFault lastFault = DeliveryFault::Other;
    std::int64_t sending = 0;
    int failedRounds = 0;
    std::chrono::milliseconds retryWait{0};
    std::chrono::milliseconds requestTimeout;
    std::thread worker;

    // The status watches' side: their reads run on a thread of their own.
    struct Watch {
        std::function<void(const DeliveryStatus&)> seen;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
    };
    std::mutex watchMutex;
    std::condition_variable watchWake;
    std::map<std::uint64_t, Watch> watches;
    std::uint64_t nextWatch = 1;
    bool watchersStopping = false;
    std::thread watcher;

    Impl(Options o, std::unique_ptr<RecordTransport> t)
        : options(std::move(o)),
          transport(std::move(t)),
          journal(
              openJournal(options.journalFile, options.lockWaits, hasDatabase(), problem, notice)),
          requestTimeout(options.requestTimeout) {
        // Records journaled while no database was configured are the firm's
        // job log too: they go once there is one.
        if (hasDatabase()) {
            try {
                journal.queueLocal();
            } catch (const std::exception&) {
                // Tried again at the next start.
            }
        }
    }

    void noteFailure(std::string cause, DeliveryFault fault) {
        const std::lock_guard lock(wakeMutex);
        lastCause = std::move(cause);
        lastFault = fault;
        lastFailure = std::chrono::steady_clock::now();
    }

    // Both an address and a transport are needed; otherwise push() files records as Local and
    // rounds do nothing.
    bool hasDatabase() const { return !options.databaseUrl.empty() && transport != nullptr; }

    // FailedThisRequest lets the round go on with the next record, while Failed ends it, since the
    // others would probably meet the same trouble.
    enum class Delivery { Taken, Refused, NotClaimed, FailedThisRequest, Failed };

    Delivery deliver(const JournalEntry& entry, std::chrono::milliseconds timeout) {
        {
            const std::lock_guard lock(journalMutex);
            if (!journal.claim(entry.id, timeout + kLeaseMargin)) return Delivery::NotClaimed;
        }
        const std::string url = recordUrl(options.databaseUrl, entry.path, entry.key);
        {
            const std::lock_guard lock(wakeMutex);
            sending = entry.id;
        }
        struct Sent {
            Impl& impl;
            ~Sent() {
                const std::lock_guard lock(impl.wakeMutex);
                impl.sending = 0;
            }
        } const sent{*this};
        try {
            transport->put(url, options.databaseAuth, recordBody(entry.record), timeout);
        } catch (const RecordRefused& e) {
            const std::lock_guard lock(journalMutex);
            journal.markRefused(entry.id, e.what());
            return Delivery::Refused;
        } catch (const std::exception& e) {
            const auto* failed = dynamic_cast<const DeliveryFailed*>(&e);
            noteFailure(failed != nullptr ? failed->cause() : e.what(),
                        failed != nullptr ? failed->fault() : DeliveryFault::Other);
            const std::lock_guard lock(journalMutex);
            journal.markFailed(entry.id, e.what());
            return failed != nullptr && failed->isThisRequestOnly() ? Delivery::FailedThisRequest
                                                                    : Delivery::Failed;
        }
        const std::lock_guard lock(journalMutex);
        journal.markDelivered(entry.id);
        return Delivery::Taken;
    }

    struct Round {
        std::size_t delivered = 0;
        bool failed = false;
        bool timedOut = false;       // some request ran out of time
        bool heldElsewhere = false;  // another process holds records still pending
    };

    Round deliverRound() {
        Round round;
        if (!hasDatabase()) return round;
        std::chrono::milliseconds timeout;
        {
            const std::lock_guard lock(wakeMutex);
            timeout = requestTimeout;
        }
        try {
            std::vector<JournalEntry> queue;
            {
                const std::lock_guard lock(journalMutex);
                queue = journal.pending();
            }
            for (const JournalEntry& entry : queue) {
                if (isStopping()) break;
                const Delivery result = deliver(entry, timeout);
                if (result == Delivery::Taken) {
                    ++round.delivered;
                } else if (result == Delivery::NotClaimed) {
                    round.heldElsewhere = true;
                } else if (result == Delivery::FailedThisRequest) {
                    // Records are independent PUTs: the next one may get through.
                    round.failed = true;
                    round.timedOut = true;
                } else if (result == Delivery::Failed) {
                    round.failed = true;
                    break;
                }
            }
            const std::lock_guard lock(journalMutex);
            if (journal.counts().leased > 0) round.heldElsewhere = true;
        } catch (const std::exception& e) {
            // A journal that cannot be read or marked now is tried again later.
            round.failed = true;
            noteFailure(e.what(), DeliveryFault::Other);
        }
        {
            const std::lock_guard lock(wakeMutex);
            ++rounds;
            // A slow database is given longer, step by step; one that
            // answered in time again gets the usual time-out back.
            if (round.timedOut)
                requestTimeout = std::min(requestTimeout * 2, options.longestRequestTimeout);
            else if (!round.failed)
                requestTimeout = options.requestTimeout;
            if (!round.failed) lastCause.clear();
        }
        delivered.notify_all();
        return round;
    }

    // Takes wakeMutex itself, so calling it with that mutex held would deadlock.
    bool isStopping() {
        const std::lock_guard lock(wakeMutex);
        return stopping;
    }

    // Holds wakeMutex except while a round runs. After a failure it sleeps for the retry time,
    // while records are held elsewhere for firstRetry, and otherwise until it is woken.
    void work() {
        std::chrono::milliseconds retry = options.firstRetry;
        bool backingOff = false;
        bool polling = false;  // others hold records that may come back to the queue
        std::unique_lock lock(wakeMutex);
        woken = true;  // the backlog of an earlier run goes out at once
        while (!stopping) {
            if (!woken) {
                if (backingOff)
                    wake.wait_for(lock, retry, [&] { return woken || stopping; });
                else if (polling)
                    wake.wait_for(lock, options.firstRetry, [&] { return woken || stopping; });
                else
                    wake.wait(lock, [&] { return woken || stopping; });
            }
            if (stopping) break;
            // Remembered before the flag is cleared, because a failure after a wake-up starts the
            // waiting time afresh. With a first retry of 5 s and a longest of 30 s, failures
            // without a wake-up wait 5, 10, 20, 30 and 30 s; a push that fails in between goes
            // back to 5.
            const bool byPush = woken;
            woken = false;
            // deliverRound() locks this mutex itself. A push arriving meanwhile sets woken again,
            // and the loop then skips its wait.
            lock.unlock();
            const Round round = deliverRound();
            lock.lock();
            polling = round.heldElsewhere;
            if (round.failed) {
                // A new record tries at once; waiting alone backs off further.
                retry = backingOff && !byPush ? std::min(retry * 2, options.longestRetry)
                                              : options.firstRetry;
                backingOff = true;
                ++failedRounds;
                retryWait = retry;
            } else {
                backingOff = false;
                retry = options.firstRetry;
                failedRounds = 0;
                retryWait = std::chrono::milliseconds(0);
            }
        }
        // Set under the lock and announced afterwards, so that stopWorker() and waitForDelivery()
        // cannot miss the end of the worker.
        workerDone = true;
        lock.unlock();
        delivered.notify_all();
    }

    void watch(const JobLog& log) {
        std::unique_lock lock(watchMutex);
        while (!watchersStopping) {
            const auto now = std::chrono::steady_clock::now();
            auto due = std::chrono::steady_clock::time_point::max();
            for (const auto& [id, w] : watches) due = std::min(due, w.due);
            if (due > now) {
                if (due == std::chrono::steady_clock::time_point::max())
                    watchWake.wait(lock);
                else
                    watchWake.wait_until(lock, due);
                continue;
            }
            lock.unlock();
            const DeliveryStatus status = log.status();
            lock.lock();
            const auto read = std::chrono::steady_clock::now();
            for (auto& [id, w] : watches) {
                if (w.due > now) continue;
                w.seen(status);
                w.due = read + w.interval;
            }
        }
    }

    void stopWorker() {
        if (worker.joinable()) {
            std::unique_lock lock(wakeMutex);
            stopping = true;
            wake.notify_all();
            if (!delivered.wait_for(lock, options.shutdownGrace, [&] { return workerDone; })) {
                lock.unlock();
                // What is still in flight stays queued for the next start.
                transport->cancel();
            }
        }
        // What the worker still marks in the journal (a lease given back)
        // gets a moment for another process's lock; then nothing waits
        // for one any longer.
        journal.interrupt(kLastLockWait);
        if (worker.joinable()) worker.join();
        {
            const std::lock_guard lock(watchMutex);
            watchersStopping = true;
        }
        watchWake.notify_all();
        if (watcher.joinable()) watcher.join();
    }

    void prune() {
        if (options.historyDays <= 0) return;
        // In seconds: a day count as nanoseconds of the clock can overflow.
        const auto days = std::min(options.historyDays, longestHistoryDays);
        const auto cutoff =
            std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()) -
            std::chrono::seconds(std::int64_t{86400} * days);
        journal.pruneDelivered(timestampText(cutoff));
    }
};

JobLog::JobLog(Options options, std::unique_ptr<RecordTransport> transport)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(transport))) {
    // Started only once Impl is complete, as the thread uses all of it. Without a worker, records
    // go out only when deliverPending() is called.
    if (impl_->options.deliverInBackground && impl_->hasDatabase())
        impl_->worker = std::thread([impl = impl_.get()] { impl->work(); });
}

// The thread uses impl_ and must be joined before it is freed; destroying a joinable std::thread
// would also terminate the program.
JobLog::~JobLog() { impl_->stopWorker(); }

PushOutcome JobLog::push(const std::string& path, const nlohmann::json& record,
                         const nlohmann::json& history) {
    PushOutcome outcome;
    outcome.state = impl_->hasDatabase() ? DeliveryState::Pending : DeliveryState::Local;
    {
        const std::lock_guard lock(impl_->journalMutex);
        outcome.key = impl_->pushIds.next();
        outcome.id = impl_->journal.append(
            path, outcome.key, recordBody(record), timestampText(std::chrono::system_clock::now()),
            outcome.state, history.is_null() ? std::string() : recordBody(history));
        try {
            impl_->prune();
        } catch (const std::exception&) {
            // History is a convenience; the record is journaled.
        }
    }
    if (impl_->worker.joinable()) {
        {
            const std::lock_guard lock(impl_->wakeMutex);
            impl_->woken = true;
        }
        impl_->wake.notify_all();
    }
    return outcome;
}

std::size_t JobLog::deliverPending() { return impl_->deliverRound().delivered; }

// Returns the entry as it stands when it is settled, when time runs out or when the worker has
// ended, so the result may still be Pending. An unknown id gives nothing, and without a worker
// there is no waiting.
std::optional<JournalEntry> JobLog::waitForDelivery(std::int64_t id,
                                                    std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        std::uint64_t seen = 0;
        {
            const std::lock_guard lock(impl_->wakeMutex);
            // Read before the entry: a round that finishes between the two reads changes the
            // number, and the wait below returns at once instead of missing it.
            seen = impl_->rounds;
        }
        std::optional<JournalEntry> found = entry(id);
        if (!found || found->state != DeliveryState::Pending || !impl_->worker.joinable())
            return found;
        std::unique_lock lock(impl_->wakeMutex);
        if (!impl_->delivered.wait_until(
                lock, deadline, [&] { return impl_->rounds != seen || impl_->workerDone; }))
            break;
        // The wait would now succeed immediately each time, so going round again would spin on a
        // record that stays pending.
        if (impl_->workerDone) break;
    }
    return entry(id);
}

std::optional<JournalEntry> JobLog::entry(std::int64_t id) const {
    const std::lock_guard lock(impl_->journalMutex);
    return impl_->journal.entry(id);
}

std::vector<JournalEntry> JobLog::latest(std::size_t count, JournalFilter filter) const {
    const std::lock_guard lock(impl_->journalMutex);
    return impl_->journal.latest(count, filter);
}

// Wakes the worker so that requeued records do not wait out a retry pause.
std::size_t JobLog::retryRefused() {
    std::size_t requeued = 0;
    {
        const std::lock_guard lock(impl_->journalMutex);
        requeued = impl_->journal.requeueRefused();
    }
    if (impl_->worker.joinable()) {
        {
            const std::lock_guard lock(impl_->wakeMutex);
            impl_->woken = true;
        }
        impl_->wake.notify_all();
    }
    return requeued;
}

bool JobLog::retry(std::int64_t id) {
    bool requeued = false;
    {
        const std::lock_guard lock(impl_->journalMutex);
        requeued = impl_->journal.requeue(id);
    }
    if (requeued && impl_->worker.joinable()) {
        {
            const std::lock_guard lock(impl_->wakeMutex);
            impl_->woken = true;
        }
        impl_->wake.notify_all();
    }
    return requeued;
}

std::vector<JournalEntry> JobLog::jobHistory(std::size_t count) const {
    const std::lock_guard lock(impl_->journalMutex);
    return impl_->journal.jobHistory(count);
}

DeliveryStatus JobLog::status() const {
    DeliveryStatus status;
    try {
        const std::lock_guard lock(impl_->journalMutex);
        const Journal::Counts counts = impl_->journal.counts();
        status.waiting = counts.pending;
        status.refused = counts.refused;
    } catch (const std::exception& e) {
        status.cause = e.what();
    }
    const std::lock_guard lock(impl_->wakeMutex);
    if (status.cause.empty()) status.cause = impl_->lastCause;
    status.failedRounds = impl_->failedRounds;
    status.retryWait = impl_->retryWait;
    status.requestTimeout = impl_->requestTimeout;
    if (!impl_->lastCause.empty()) {
        status.sinceFailure = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - impl_->lastFailure);
        status.fault = impl_->lastFault;
    }
    status.sending = impl_->sending;
    return status;
}

JobLog::StatusWatch JobLog::watchStatus(std::function<void(const DeliveryStatus&)> seen,
                                        std::chrono::milliseconds interval) {
    std::uint64_t id = 0;
    {
        const std::lock_guard lock(impl_->watchMutex);
        id = impl_->nextWatch++;
        impl_->watches.emplace(
            id, Impl::Watch{std::move(seen), interval, std::chrono::steady_clock::now()});
        if (!impl_->watcher.joinable())
            impl_->watcher = std::thread([this] { impl_->watch(*this); });
    }
    impl_->watchWake.notify_all();
    return StatusWatch(*impl_, id);
}

JobLog::StatusWatch::~StatusWatch() {
    const std::lock_guard lock(impl_.watchMutex);
    impl_.watches.erase(id_);
}

const std::string& JobLog::journalProblem() const { return impl_->problem; }
const std::string& JobLog::journalNotice() const { return impl_->notice; }

// An empty data folder leaves the journal path empty, which selects the in-memory journal. An
// empty database address means no transport, so no worker starts and records stay local.
std::unique_ptr<JobLog> openJobLog(const Settings& settings) {
    JobLog::Options options;
    options.journalFile =
        settings.dataDir.empty() ? std::filesystem::path() : settings.dataDir / "journal.sqlite";
    options.databaseUrl = settings.databaseUrl;
    options.databaseAuth = settings.databaseAuth;
    options.deliverInBackground = true;
    options.historyDays = settings.historyDays;
    return std::make_unique<JobLog>(std::move(options),
                                    settings.databaseUrl.empty() ? nullptr : makeCurlTransport());
}

}  // namespace ratedesk
