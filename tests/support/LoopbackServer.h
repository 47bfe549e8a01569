#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ratedesk::test {

// Starts one of the Python test servers of tests/support on 127.0.0.1 and
// stops it again. The script must bind port 0 and print the chosen port as
// its first line on stdout.
class LoopbackServer {
  public:
    explicit LoopbackServer(const std::string& script, std::vector<std::string> args = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void stop();

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace ratedesk::test
