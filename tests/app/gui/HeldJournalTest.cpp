// A journal that another process holds locked: the main window reads it off
// the GUI thread, and the job log's end gives the wait up while the lock is
// still held.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "app/gui/DeliveryLine.h"
#include "app/gui/Window.h"
#include "app/joblog/JobLog.h"
#include "tests/app/gui/WindowTest.h"
#include "tests/support/ChildProcess.h"

namespace ratedesk {
namespace {

// Another process holding the journal's exclusive lock until released.
class JournalHolder {
  public:
    explicit JournalHolder(const std::filesystem::path& file) {
        pid_ = test::forkWithPipes(release_, said_);
        if (pid_ == 0) {
            execl("/usr/bin/python3", "python3", "-c",
                  "import sqlite3, sys\n"
                  "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                  "c.execute('BEGIN EXCLUSIVE')\n"
                  "print('held', flush=True)\n"
                  "sys.stdin.readline()\n",
                  file.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (test::nextLineFrom(said_) != "held") {
            test::endChild(pid_, SIGKILL);
            throw std::runtime_error("the journal could not be locked");
        }
    }
    ~JournalHolder() {
        release();
        ::close(said_);
    }
    JournalHolder(const JournalHolder&) = delete;
    JournalHolder& operator=(const JournalHolder&) = delete;

    void release() {
        if (pid_ <= 0) return;
        (void)!::write(release_, "\n", 1);
        ::close(release_);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool holding() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    int said_ = -1;
};

class HeldJournal : public test::WindowTest {};

TEST_F(HeldJournal, FreezesNoWindowAndHoldsUpNoEnd) {
    JobLog::Options options{
        .journalFile = folder.file("held.sqlite"), .databaseUrl = {}, .databaseAuth = {}};
    // Longer than any test run: only the log's end stops the wait.
    options.lockWaits = {.attempt = std::chrono::hours(1), .span = std::chrono::hours(1)};
    auto held = std::make_unique<JobLog>(std::move(options), nullptr);
    JournalHolder holder(folder.file("held.sqlite"));
    JobEnvironment heldEnv = environmentFor(*held);
    int ticks = 0;
    {
        Window window(heldEnv);
        window.show();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(10);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, 30000));
        // No status has come back: the read still waits.
        EXPECT_FALSE(window.findChild<QLabel*>(DeliveryLine::objectNameText)->isVisible());
    }
    held.reset();
    EXPECT_TRUE(holder.holding());
}

}  // namespace
}  // namespace ratedesk
