#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ratedesk::test {

// A port on 127.0.0.1 that is bound, but not listened on, while this lives:
// no other test can take it, and a connection to it is refused until a
// LoopbackServer is started on it.
class ReservedPort {
  public:
    ReservedPort();
    ~ReservedPort();
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    int port() const { return port_; }
    int socket() const { return socket_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    int socket_ = -1;
    int port_ = 0;
};

// Starts one of the Python test servers of tests/support on 127.0.0.1 and
// stops it again. The script binds port 0, or listens on the socket it is
// handed with --socket-fd, and prints its port as its first line on stdout.
class LoopbackServer {
  public:
    explicit LoopbackServer(const std::string& script, std::vector<std::string> args = {});
    // Serves on reserved's port. The port stays reserved's: once this server
    // is stopped, connections to it wait unanswered rather than being refused.
    LoopbackServer(const std::string& script, const ReservedPort& reserved,
                   std::vector<std::string> args = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void stop();

  private:
    void start(const std::string& script, std::vector<std::string> args, int inheritedSocket);

    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace ratedesk::test
