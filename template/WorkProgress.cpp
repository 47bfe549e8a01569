#include "template/WorkProgress.h"

#include <string>

namespace ratedesk {

WorkStopped::WorkStopped() : std::runtime_error(std::string(kStoppedByUser)) {}

namespace {

class NoProgress final : public WorkProgress {
  public:
    void advance(long long, long long, std::string_view) override {}
    void checkStop() override {}
};

}  // namespace

WorkProgress& WorkProgress::none() {
    // Stateless: sharing it among threads shares nothing.
    static NoProgress nobody;
    return nobody;
}

}  // namespace ratedesk
