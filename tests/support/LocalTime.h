#pragma once

#include <chrono>
#include <ctime>

namespace ratedesk::test {

// 2021-03-04 at the given local time of day: job records print local time.
inline std::chrono::system_clock::time_point localTime(int hour, int minute, int second) {
    std::tm fields{};
    fields.tm_year = 2021 - 1900;
    fields.tm_mon = 2;
    fields.tm_mday = 4;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&fields));
}

}  // namespace ratedesk::test
