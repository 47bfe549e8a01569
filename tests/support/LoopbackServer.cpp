#include "LoopbackServer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace ratedesk::test {

LoopbackServer::LoopbackServer(const std::string& script, std::vector<std::string> args) {
    const std::string path = std::string(RATEDESK_SOURCE_DIR) + "/tests/support/" + script;
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        std::string python = "/usr/bin/python3";
        argv.push_back(python.data());
        std::string scriptPath = path;
        argv.push_back(scriptPath.data());
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(out[0]);
    try {
        port_ = std::stoi(line);
    } catch (...) {
        stop();
        throw std::runtime_error("test server " + script + " did not report its port");
    }
}

void LoopbackServer::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

LoopbackServer::~LoopbackServer() { stop(); }

}  // namespace ratedesk::test
