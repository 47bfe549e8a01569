/*
 * Starts Xvfb as a child process and waits on a pipe until it reports the display number it chose.
 * The constructor turns that number into a display name such as ":5", and the destructor ends the
 * child.
 */
#include "PrivateXServer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace ratedesk::test {

PrivateXServer::PrivateXServer(int width, int height) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Everything the child needs is made before the fork.
    std::vector<std::string> args = {
        "Xvfb",      "-displayfd", std::to_string(ready[1]),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Xvfb writes the display number it took to this descriptor once it
        // accepts connections.
        fcntl(ready[1], F_SETFD, 0);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held this write end open, a read could not see end of file if Xvfb exited
    // without writing.
    close(ready[1]);
    const std::string number = firstLineFrom(ready[0]);
    if (number.empty()) {
        // A throwing constructor gets no destructor call, so the child is ended first.
        endChild(pid_);
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    display_ = ":" + number;
}

PrivateXServer::~PrivateXServer() { endChild(pid_); }

}  // namespace ratedesk::test
