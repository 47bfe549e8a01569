// The window walk of the program tests, while another client keeps creating
// and destroying windows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "tests/gui/XWindows.h"
#include "tests/support/ChildProcess.h"

// Last: Xlib's macros (None, Bool, ...) break gtest's headers.
#include <X11/Xlib.h>

namespace ratedesk {
namespace {

// tests/gui/churn as a child process, stopped when this goes.
class WindowChurn {
  public:
    explicit WindowChurn(const std::string& title) {
        int output = -1;
        pid_ = test::forkWithOutputPipe(output);
        if (pid_ == 0) {
            execl(RATEDESK_WINDOW_CHURN, RATEDESK_WINDOW_CHURN, title.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        if (test::firstLineFrom(output) != "ready") {
            test::endChild(pid_, SIGKILL);
            throw std::runtime_error("the window churn did not start");
        }
    }
    ~WindowChurn() { test::endChild(pid_, SIGKILL); }
    WindowChurn(const WindowChurn&) = delete;
    WindowChurn& operator=(const WindowChurn&) = delete;

    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

TEST(XWindows, WindowsDestroyedDuringTheWalkAreSkipped) {
    const WindowChurn churn("ratedesk churn");
    // Xlib's default handler, which ends the process on any X error: the
    // walk must not rely on the handler Qt installs in this process.
    const XErrorHandler qtHandler = XSetErrorHandler(nullptr);
    int asked = 0;
    for (int walk = 0; walk < 100; ++walk) {
        asked += test::requestCloseOfWindowsTitled("ratedesk churn", churn.pid());
    }
    XSetErrorHandler(qtHandler);
    EXPECT_GT(asked, 0);  // the walk did meet the churn's windows
}

}  // namespace
}  // namespace ratedesk
