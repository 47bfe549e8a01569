// The whole program as a child process on the test's X server.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/app/gui/XWindows.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/LinuxTools.h"
#include "tests/support/Processes.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

namespace ratedesk {
namespace {

using test::FakeAuth;
using test::WorkingFolder;

struct Finished {
    bool exited = false;
    int exitCode = -1;
    std::string stderrText;
};

// Starts program (the built one by default) without arguments in folder,
// closes each window titled one of titles in turn as it appears, and waits
// for the end.
Finished runProgramClosing(const WorkingFolder& folder, const std::string& authUrl,
                           const std::vector<std::string>& titles,
                           const std::string& program = RATEDESK_PROGRAM) {
    const std::string errFile = (folder.path() / "stderr.txt").string();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.path().c_str()) != 0) _exit(126);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, STDERR_FILENO);
        setenv("RATEDESK_AUTH_URL", authUrl.c_str(), 1);
        setenv("RATEDESK_DATA_DIR", folder.path().c_str(), 1);
        // The user's own settings file is read beneath the folder's: none here.
        setenv(test::kConfigVariable, folder.path().c_str(), 1);
        unsetenv("RATEDESK_DATABASE_URL");
        unsetenv("QT_QPA_PLATFORM");
        setenv("QT_XCB_GL_INTEGRATION", "none", 1);  // as in this test process
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Finished finished;
    int status = 0;
    std::size_t next = 0;
    // Generous: the program is never expected to take this long.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the program did not end; closed " << next << " windows";
            break;
        }
        if (next < titles.size() && test::requestCloseOfWindowsTitled(titles[next], pid) > 0) {
            ++next;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    finished.exited = WIFEXITED(status);
    finished.exitCode = finished.exited ? WEXITSTATUS(status) : -1;
    std::stringstream err;
    err << std::ifstream(errFile).rdbuf();
    finished.stderrText = err.str();
    return finished;
}

TEST(Program, ClosingTheLoginGateEndsWithExitCodeZero) {
    WorkingFolder folder;
    FakeAuth service;
    const Finished finished = runProgramClosing(folder, service.baseUrl(), {"RateDesk sign-in"});
    EXPECT_TRUE(finished.exited);
    EXPECT_EQ(finished.exitCode, 0) << finished.stderrText;
    EXPECT_TRUE(service.requests().empty());
}

TEST(Program, MissingLoginFormIsNamedAndStillEndsWithExitCodeZero) {
    WorkingFolder folder;
    std::filesystem::remove(folder.file("loginWindow.ui"));
    FakeAuth service;
    const Finished finished = runProgramClosing(folder, service.baseUrl(), {"RateDesk"});
    EXPECT_TRUE(finished.exited);
    EXPECT_EQ(finished.exitCode, 0);
    EXPECT_NE(finished.stderrText.find("loginWindow.ui"), std::string::npos) << finished.stderrText;
}

// A pipe named ratedesk.ini would hold the start forever: it is refused in
// the box of a start-up problem, naming the file.
TEST(Program, ASettingsFileThatIsAPipeIsNamedInsteadOfBlocking) {
    WorkingFolder folder;
    const auto fifo = folder.path() / "ratedesk.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FakeAuth service;
    const Finished finished = runProgramClosing(folder, service.baseUrl(), {"RateDesk"});
    EXPECT_TRUE(finished.exited);
    EXPECT_EQ(finished.exitCode, 0);
    EXPECT_NE(
        finished.stderrText.find("the settings file " + fifo.string() + " is not a regular file"),
        std::string::npos)
        << finished.stderrText;
}

// No display set, or one nobody serves: a sentence and exit code 1, not
// Qt's abort.
TEST(Program, WithoutADisplayItSaysSoAndEndsWithExitCodeOne) {
    WorkingFolder folder;
    // No X server is listening on a display number whose socket is missing.
    int unserved = 4000;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unserved))) ++unserved;
    struct Case {
        std::string display;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"", "none is set (DISPLAY is empty)"},
        {":" + std::to_string(unserved), "cannot open DISPLAY :" + std::to_string(unserved)},
    };
    for (const Case& c : cases) {
        const test::ProgramRun run = test::runProgram(
            RATEDESK_PROGRAM, {}, folder.path(),
            {"DISPLAY=" + c.display,
             "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "RATEDESK_DATA_DIR=" + folder.path().string()},
            folder.path());
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("ratedesk: the desktop program needs a display and " + c.said),
                  std::string::npos)
            << run.err;
    }
}

// Runs a shell command line; throws with its output when it fails.
void run(const std::string& command) {
    const test::CommandResult result = test::runCommand(command + " 2>&1");
    if (!result.started) throw std::runtime_error("cannot start: " + command);
    if (result.exitCode != 0) throw std::runtime_error(command + " failed:\n" + result.output);
}

std::string quoted(const std::filesystem::path& path) { return test::shellQuote(path.string()); }

// The Debian package as cpack makes it, unpacked without installing it; the
// program started there from a folder that holds none of its files, as a
// desktop menu starts it in the home folder.
TEST(Program, FromTheDebianPackageShowsTheGateWhenStartedElsewhere) {
    namespace fs = std::filesystem;
    test::TempFolder packages;
    run(quoted(RATEDESK_CPACK) + " -G DEB --config " +
        quoted(fs::path(RATEDESK_BINARY_DIR) / "CPackConfig.cmake") + " -B " +
        quoted(packages.path()));
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(packages.path()))
        if (entry.path().extension() == ".deb") deb = entry.path();
    ASSERT_FALSE(deb.empty()) << "cpack made no .deb";
    const fs::path root = packages.path() / "root";
    run("dpkg-deb -x " + quoted(deb) + " " + quoted(root));
    run("dpkg-deb -f " + quoted(deb) + " Depends | grep -q libqt5widgets5");

    for (const char* file : {"usr/bin/ratedesk", "usr/share/ratedesk/loginWindow.ui",
                             "usr/share/ratedesk/UserInterface.ui", "usr/share/ratedesk/Ondrel.ico",
                             "usr/share/icons/hicolor/256x256/apps/ratedesk.png"})
        EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
    const std::string entry = test::fileText(root / "usr/share/applications/ratedesk.desktop");
    for (const char* line : {"Type=Application", "Exec=ratedesk", "Icon=ratedesk"})
        EXPECT_NE(entry.find(std::string("\n") + line + "\n"), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(root / "usr/share/ratedesk/port_codes.xlsx"));

    WorkingFolder folder;
    for (const char* name : {"UserInterface.ui", "loginWindow.ui", "Ondrel.ico"})
        fs::remove(folder.file(name));
    FakeAuth service;
    const Finished finished = runProgramClosing(folder, service.baseUrl(), {"RateDesk sign-in"},
                                                (root / "usr/bin/ratedesk").string());
    EXPECT_TRUE(finished.exited);
    EXPECT_EQ(finished.exitCode, 0) << finished.stderrText;
    // The gate appeared (and was closed) rather than a box about its form.
    EXPECT_EQ(finished.stderrText.find("form"), std::string::npos) << finished.stderrText;
}

}  // namespace
}  // namespace ratedesk
