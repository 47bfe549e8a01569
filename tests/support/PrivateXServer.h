#pragma once

#include <sys/types.h>

#include <string>

namespace ratedesk::test {

// An Xvfb of the given screen size on a free display number, for tests that
// move the real pointer or type: nothing else runs on it. Ready when the
// constructor returns; stopped by the destructor.
class PrivateXServer {
  public:
    PrivateXServer(int width, int height);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& display() const { return display_; }  // ":5"

  private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace ratedesk::test
