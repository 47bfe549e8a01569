/*
 * Makes 20-character ids that sort by time, and reads the time back out of them. The generator
 * keeps the time and the twelve base-64 digits of its last id and derives the next id from both,
 * without a lock, so calls on one generator must not overlap.
 */
#include "app/joblog/PushId.h"

#include <chrono>

namespace ratedesk {

PushIdGenerator::PushIdGenerator() : random_(std::random_device{}()) {}

std::string PushIdGenerator::next() {
    using namespace std::chrono;
    return next(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::string PushIdGenerator::next(std::int64_t millis) {
    // A clock that goes back keeps the last time, so the ids still increase.
    if (millis <= lastMillis_) {
        millis = lastMillis_;
        // Adds one to a twelve-digit base-64 number: trailing 63s wrap to 0 and the digit before
        // them goes up, so an ending 5, 63 becomes 6, 0.
        int i = 11;
        for (; i >= 0 && lastRandom_[i] == 63; --i) lastRandom_[i] = 0;
        if (i >= 0) {
            ++lastRandom_[i];
        } else {
            // 72 bits exhausted within one millisecond: move on to the next one.
            ++millis;
        }
    } else {
        std::uniform_int_distribution<int> sixBits(0, 63);
        for (int& digit : lastRandom_) digit = sixBits(random_);
    }
    lastMillis_ = millis;

    std::string id(20, '-');
    std::uint64_t time = static_cast<std::uint64_t>(millis);
    for (int i = 7; i >= 0; --i) {
        id[static_cast<std::size_t>(i)] = alphabet[time % 64];
        time /= 64;
    }
    for (std::size_t i = 0; i < 12; ++i)
        id[8 + i] = alphabet[static_cast<std::size_t>(lastRandom_[i])];
    return id;
}

std::int64_t pushIdMillis(std::string_view id) {
    if (id.size() != 20) return -1;
    std::int64_t millis = 0;
    // All 20 characters must be in the alphabet, but only the first 8 carry the time.
    for (std::size_t i = 0; i < 20; ++i) {
        const auto digit = PushIdGenerator::alphabet.find(id[i]);
        if (digit == std::string_view::npos) return -1;
        if (i < 8) millis = millis * 64 + static_cast<std::int64_t>(digit);
    }
    return millis;
}

}  // namespace ratedesk
