/*
 * Runs a Python test server as a child process and learns its port from the first line it prints.
 * Both constructors go through start(), which forks with a pipe on the child's output, executes
 * the script and waits for that line; stop() and the destructor end the same child by its pid. A
 * ReservedPort holds a bound socket whose descriptor number the child gets as an argument, so it
 * must be alive when the server is constructed.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "tests/support/ChildProcess.h"

namespace ratedesk::test {

ReservedPort::ReservedPort() {
    // CLOEXEC: only the server it is handed to may inherit it.
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Read before close(), which may overwrite errno.
        const std::string cause = std::strerror(errno);
        ::close(socket_);
        throw std::runtime_error("cannot reserve a loopback port: " + cause);
    }
    port_ = ntohs(address.sin_port);
}

ReservedPort::~ReservedPort() { ::close(socket_); }

LoopbackServer::LoopbackServer(const std::string& script, std::vector<std::string> args) {
    start(script, std::move(args), -1);
}

LoopbackServer::LoopbackServer(const std::string& script, const ReservedPort& reserved,
                               std::vector<std::string> args) {
    args.push_back("--socket-fd");
    args.push_back(std::to_string(reserved.socket()));
    start(script, std::move(args), reserved.socket());
}

void LoopbackServer::start(const std::string& script, std::vector<std::string> args,
                           int inheritedSocket) {
    const std::string path = std::string(RATEDESK_SOURCE_DIR) + "/tests/support/" + script;
    int output = -1;
    pid_ = forkWithOutputPipe(output);
    if (pid_ == 0) {
        // Cleared in the child only: the socket survives this exec, while the test process's own
        // descriptor keeps its close-on-exec flag.
        if (inheritedSocket >= 0) fcntl(inheritedSocket, F_SETFD, 0);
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
    const std::string line = firstLineFrom(output);
    try {
        port_ = std::stoi(line);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the child is
        // ended here.
        stop();
        throw std::runtime_error("test server " + script + " did not report its port");
    }
}

void LoopbackServer::stop() { endChild(pid_); }

LoopbackServer::~LoopbackServer() { stop(); }

}  // namespace ratedesk::test
