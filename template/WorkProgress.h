#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace ratedesk {

// Work stopped because the user asked for it (Cancel, Esc, or closing the
// window while it ran). Its text is the job's cause.
class WorkStopped : public std::runtime_error {
  public:
    WorkStopped();
};

inline constexpr std::string_view kStoppedByUser = "stopped by the user";

// How far work is, told from inside the conversion layers without knowing
// who listens (the window's work line; nobody on the command line), and the
// points at which a stop asked for takes effect. Callers may be on any
// thread; an implementation keeps each call cheap, as loops call it often.
class WorkProgress {
  public:
    virtual ~WorkProgress() = default;
    // done of total units ("lines converted"); total 0 when not known.
    // Throws WorkStopped once a stop has been asked for.
    virtual void advance(long long done, long long total, std::string_view unit) = 0;
    // Throws WorkStopped once a stop has been asked for.
    virtual void checkStop() = 0;

    // Tells nobody and never stops: the command line's, and that of work
    // whose caller has nothing to show.
    static WorkProgress& none();
};

// How often a loop over rows tells its progress: every this many rows.
inline constexpr long long kProgressEvery = 512;

// In a loop over the rows first to end (not included): tells progress at
// every kProgressEvery-th row, the rows before it done.
inline void tellRow(WorkProgress& progress, std::size_t row, std::size_t first, std::size_t end,
                    std::string_view unit) {
    const auto done = static_cast<long long>(row - first);
    if (done % kProgressEvery == 0)
        progress.advance(done, static_cast<long long>(end > first ? end - first : 0), unit);
}

}  // namespace ratedesk
