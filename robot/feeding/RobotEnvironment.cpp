/*
 * Gives a robot run its synthetic input, the pause after a click at a point, and the calls that
 * tell others of its start, progress and end. Waiting, progress and watch callbacks may be empty
 * and are then skipped.
 */
#include "robot/feeding/RobotEnvironment.h"

#include <thread>

#include "robot/input/PlatformInput.h"

namespace ratedesk {

RobotEnvironment::RobotEnvironment()
    : RobotEnvironment(openPlatformInput,
                       [](Seconds pause) { std::this_thread::sleep_for(pause); }) {}

RobotEnvironment::RobotEnvironment(InputOpener open, Wait wait)
    : open_(std::move(open)), wait_(std::move(wait)) {}

RobotEnvironment RobotEnvironment::withoutInput() {
    return RobotEnvironment(
        []() -> std::unique_ptr<SyntheticInput> {
            throw SyntheticInputError("this run has no synthetic input");
        },
        {});
}

SyntheticInput& RobotEnvironment::input() {
    if (!input_) input_ = open_();
    // An opener may also return null; input_ then stays empty, and the next call opens again.
    if (!input_) throw SyntheticInputError("no synthetic input was opened");
    return *input_;
}

void RobotEnvironment::clickAt(ScreenPoint point) {
    input().clickAt(point);
    if (wait_) wait_(Seconds(pauseSeconds_));
}

void RobotEnvironment::setPauseSeconds(double seconds) {
    pauseSeconds_ = seconds;
    input().pauseSettingChanged(seconds);
}

RobotEnvironment::Run RobotEnvironment::beginRun(ScreenPoint point3, ScreenPoint point4) {
    // If starting throws, no Run exists and ended is not called. The Run refers to runWatch_, so
    // this environment has to outlive it.
    if (runWatch_.starting) runWatch_.starting(point3, point4);
    return Run(runWatch_);
}

RobotEnvironment::Run::~Run() {
    // A destructor is noexcept by default: an exception leaving it would terminate the program.
    try {
        if (watch_.ended) watch_.ended();
    } catch (...) {
        // Where the window goes back to is no part of the run's outcome.
    }
}

void RobotEnvironment::reportProgress(long long typed, long long total) const {
    if (progress_) progress_(typed, total);
}

}  // namespace ratedesk
