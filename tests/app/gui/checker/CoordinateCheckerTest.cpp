// The coordinate checker on X servers of our own, one per screen size: this
// test program runs the checker as a child and presses its button with real
// pointer clicks, watching where its window goes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "robot/input/platform/X11Input.h"
#include "tests/support/x11/XSupport.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using test::Placement;
using test::TopLevelWindows;
using WindowId = TopLevelWindows::WindowId;

// `checker_tests --coordinate-checker N` on the display, in a folder holding
// the icon.
class CheckerProgram {
  public:
    // Everything that allocates is done before the fork, so the child only has to call chdir,
    // execve or _exit.
    CheckerProgram(const std::string& display, const fs::path& folder, int openings) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view entry(*e);
            // Inherited values are left out, not just followed by new ones, because a lookup may
            // stop at the first entry of a name. The "=" keeps variables whose names merely begin
            // the same way.
            if (!entry.starts_with("DISPLAY=") && !entry.starts_with("QT_QPA_PLATFORM="))
                env.emplace_back(entry);
        }
        env.push_back("DISPLAY=" + display);
        env.push_back("QT_QPA_PLATFORM=xcb");
        env.push_back("QT_XCB_GL_INTEGRATION=none");
        // Resolved here in the parent, where it names this test program. The path is absolute, so
        // the child's chdir does not affect it.
        std::vector<std::string> args = {fs::read_symlink("/proc/self/exe").string(),
                                         "--coordinate-checker", std::to_string(openings)};
        std::vector<char*> argv, envp;
        // The pointers refer into the strings of args and env, so they are collected only once
        // both vectors have stopped growing.
        for (std::string& a : args) argv.push_back(a.data());
        for (std::string& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            // _exit skips the exit handlers and buffers copied from the parent. 126 and 127 tell a
            // failed chdir from a failed execve in exitCode().
            if (chdir(folder.c_str()) != 0) _exit(126);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~CheckerProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Blocks until the program ends by itself; -1 means a signal ended it. Clearing pid_ keeps the
    // destructor from signalling a process id that has already been reaped.
    int exitCode() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
};

TEST(CoordinateChecker, PressesMoveTheWindowToPoint3AndPoint4InTurnAndReopeningStartsOver) {
    struct Case {
        int width, height;
        Placement point3, point4;
    };
    // The second row is the first scaled to the larger screen with fractions dropped: 287 * 1080 /
    // 768 = 403.59 gives 403.
    const Case cases[] = {
        {1366, 768, {60, 287, 10, 10}, {728, 365, 10, 10}},
        {1920, 1080, {84, 403, 10, 10}, {1023, 513, 10, 10}},
    };
    // Unlike the two points, the same on both screen sizes.
    const Placement start{728, 354, 10, 10};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        test::PrivateXServer server(c.width, c.height);
        test::TempFolder folder;
        fs::copy_file(fs::path(RATEDESK_SOURCE_DIR) / "resources" / "Ondrel.ico",
                      folder.path() / "Ondrel.ico");
        TopLevelWindows windows(server.display());
        const auto pointer = openX11Input(server.display());
        // Declared last, so it is stopped first, while its server and folder still exist.
        CheckerProgram checker(server.display(), folder.path(), 2);

        const auto press = [&](WindowId window, Placement at) {
            // Clicks the middle of the window: 733, 359 for the start placement.
            pointer->clickAt({at.x + at.width / 2.0, at.y + at.height / 2.0});
            return windows.nextMove(window, at);
        };

        const WindowId first = windows.nextMapped();
        Placement at = windows.placement(first);
        EXPECT_EQ(at, start);
        // The third press shows that the points alternate. It also leaves point 4 as the next in
        // turn, so the second window's move to point 3 proves a fresh start.
        for (const Placement& expected : {c.point3, c.point4, c.point3}) {
            at = press(first, at);
            EXPECT_EQ(at, expected);
        }
        windows.close(first);

        const WindowId second = windows.nextMapped();
        EXPECT_EQ(windows.placement(second), start);
        EXPECT_EQ(press(second, start), c.point3);
        windows.close(second);

        EXPECT_EQ(checker.exitCode(), 0);
    }
}

}  // namespace
}  // namespace ratedesk
