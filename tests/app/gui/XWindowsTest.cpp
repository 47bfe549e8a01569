// The window walk of the program tests, while another client keeps creating
// and destroying windows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "tests/app/gui/XWindows.h"
#include "tests/support/ChildProcess.h"

// Last: Xlib's macros (None, Bool, ...) break gtest's headers.
#include <X11/Xlib.h>

namespace ratedesk {
namespace {

// tests/app/gui/churn as a child process, stopped when this goes. Its windows
// vanish only when told, so the test decides where in the walk that happens.
class WindowChurn {
  public:
    explicit WindowChurn(const std::string& title) {
        pid_ = test::forkWithPipes(commands_, answers_);
        if (pid_ == 0) {
            execl(RATEDESK_WINDOW_CHURN, RATEDESK_WINDOW_CHURN, title.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        if (test::nextLineFrom(answers_) != "ready") {
            stop();
            throw std::runtime_error("the window churn did not start");
        }
    }
    ~WindowChurn() { stop(); }
    WindowChurn(const WindowChurn&) = delete;
    WindowChurn& operator=(const WindowChurn&) = delete;

    pid_t pid() const { return pid_; }

    // Sends command and waits for the churn's answer to it, which it gives
    // once the X server has carried the command out.
    void tell(const std::string& command, const std::string& answer) {
        const std::string line = command + "\n";
        if (::write(commands_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            throw std::runtime_error("the window churn takes no more commands");
        const std::string got = test::nextLineFrom(answers_);
        if (got != answer)
            throw std::runtime_error("the window churn answered \"" + got + "\" to " + command);
    }

  private:
    void stop() {
        test::endChild(pid_, SIGKILL);
        ::close(commands_);
        ::close(answers_);
    }
    pid_t pid_ = -1;
    int commands_ = -1;
    int answers_ = -1;
};

TEST(XWindows, WindowsDestroyedDuringTheWalkAreSkipped) {
    WindowChurn churn("ratedesk churn");
    // Xlib's default handler, which ends the process on any X error: the
    // walk must not rely on the handler Qt installs in this process.
    const XErrorHandler qtHandler = XSetErrorHandler(nullptr);
    for (int round = 0; round < 5; ++round) {
        // The churn maps 50 windows; half of them go after the walk has
        // listed them and before it calls on them.
        int destroyedInside = 0;
        const int asked = test::requestCloseOfWindowsTitled("ratedesk churn", churn.pid(), [&] {
            churn.tell("destroy", "destroyed");
            ++destroyedInside;
        });
        EXPECT_EQ(destroyedInside, 1);
        EXPECT_EQ(asked, 25) << "round " << round;  // the vanished ones are skipped, the rest asked
        churn.tell("next", "ready");
    }
    XSetErrorHandler(qtHandler);
}

}  // namespace
}  // namespace ratedesk
