#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "robot/input/SyntheticInput.h"

namespace ratedesk {

// What the robot keeps for the life of the process: its synthetic input,
// opened when a run first needs it, and the pointer-click layer's pause
// setting, which each run leaves as it last set it. The GUI holds one for
// the whole program; the command line makes one per run.
class RobotEnvironment {
  public:
    using Seconds = std::chrono::duration<double>;
    using InputOpener = std::function<std::unique_ptr<SyntheticInput>()>;
    using Wait = std::function<void(Seconds)>;
    // Values typed so far, of all the run will type (header values included).
    using Progress = std::function<void(long long typed, long long total)>;

    // The pause before any run has set one.
    static constexpr double kInitialPauseSeconds = 0.1;

    // The platform's input and real waiting.
    RobotEnvironment();
    // Tests and the dry run: their own input, and waiting that need not sleep.
    RobotEnvironment(InputOpener open, Wait wait);
    // For runs of other tools: reaching for its input throws.
    static RobotEnvironment withoutInput();

    // Opens the input at the first call; a failed opening throws and is tried
    // again at the next.
    SyntheticInput& input();

    // Pointer-click layer: each click at a point is followed by a pause of
    // the setting's length. The key and typing layer has no pause of its own.
    void clickAt(ScreenPoint point);
    double pauseSeconds() const { return pauseSeconds_; }
    void setPauseSeconds(double seconds);

    void setProgress(Progress progress) { progress_ = std::move(progress); }
    void reportProgress(long long typed, long long total) const;

    // Told when a run is about to act at its two points, and once it has
    // ended, however it ends: the window that started it keeps out from
    // under the points meanwhile. starting returns only once that is so.
    struct RunWatch {
        std::function<void(ScreenPoint point3, ScreenPoint point4)> starting;
        std::function<void()> ended;
    };
    void setRunWatch(RunWatch watch) { runWatch_ = std::move(watch); }

    // One run between its watch's starting and ended.
    class Run {
      public:
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

      private:
        friend class RobotEnvironment;
        explicit Run(const RunWatch& watch) : watch_(watch) {}
        const RunWatch& watch_;
    };
    [[nodiscard]] Run beginRun(ScreenPoint point3, ScreenPoint point4);

  private:
    InputOpener open_;
    Wait wait_;
    Progress progress_;
    RunWatch runWatch_;
    std::unique_ptr<SyntheticInput> input_;
    double pauseSeconds_ = kInitialPauseSeconds;
};

}  // namespace ratedesk
