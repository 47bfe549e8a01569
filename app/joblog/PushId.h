#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace ratedesk {

// Child keys in the database's own push-id format: 20 characters of a
// 64-character alphabet, 8 for the 48-bit millisecond time (most significant
// first), then 12 for 72 random bits. Ids from one generator increase
// strictly, also within one millisecond or when the clock goes back.
class PushIdGenerator {
  public:
    static constexpr std::string_view alphabet =
        "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

    PushIdGenerator();
    std::string next();                     // at the present time
    std::string next(std::int64_t millis);  // at a given time (ms since 1970)

  private:
    std::mt19937_64 random_;
    std::int64_t lastMillis_ = -1;
    std::array<int, 12> lastRandom_{};
};

// The millisecond time of a push id; -1 when it is not one.
std::int64_t pushIdMillis(std::string_view id);

}  // namespace ratedesk
