#pragma once

#include <chrono>
#include <string>

namespace ratedesk {

// A local wall-clock time broken down, with microseconds.
struct LocalTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;
    int hour = 0;  // 0..23
    int minute = 0;
    int second = 0;
    int microsecond = 0;  // 0..999999
};

// The platform's local-time conversion (localtime_r / localtime_s).
LocalTime toLocalTime(std::chrono::system_clock::time_point time);

// "2021-03-04 09:15:02.000120"; without ".ffffff" when the microseconds are 0.
std::string formatTimestamp(const LocalTime& time);

// The timestamp text of every record: formatTimestamp(toLocalTime(time)).
std::string timestampText(std::chrono::system_clock::time_point time);

}  // namespace ratedesk
