/*
 * Breaks a system clock time down into local calendar fields and writes them as text. The time is
 * cut to microseconds and split into whole seconds, which the C library converts, and a remainder,
 * which becomes the fraction.
 */
#include "app/joblog/Timestamp.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace ratedesk {

namespace {

// Both variants fill the struct passed in rather than a shared static one, so threads can convert
// times side by side.
std::tm localCalendar(std::time_t seconds) {
    std::tm calendar{};
#ifdef _WIN32
    if (localtime_s(&calendar, &seconds) != 0) throw std::runtime_error("local time unavailable");
#else
    if (localtime_r(&seconds, &calendar) == nullptr)
        throw std::runtime_error("local time unavailable");
#endif
    return calendar;
}

}  // namespace

LocalTime toLocalTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // A time 0.25 s before 1970 splits into second -1 and 750000 microseconds.
    const auto micros = time_point_cast<microseconds>(time);
    // floor, so that times before 1970 keep a fraction in 0..999999
    const auto whole = floor<seconds>(micros);
    const std::tm calendar = localCalendar(system_clock::to_time_t(whole));
    // std::tm counts years from 1900 and months from 0.
    return LocalTime{calendar.tm_year + 1900,
                     calendar.tm_mon + 1,
                     calendar.tm_mday,
                     calendar.tm_hour,
                     calendar.tm_min,
                     calendar.tm_sec,
                     static_cast<int>((micros - whole).count())};
}

std::string formatTimestamp(const LocalTime& t) {
    char text[64];
    const int length =
        t.microsecond != 0
            ? std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06d", t.year,
                            t.month, t.day, t.hour, t.minute, t.second, t.microsecond)
            : std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month,
                            t.day, t.hour, t.minute, t.second);
    return std::string(text, static_cast<std::size_t>(length));
}

std::string timestampText(std::chrono::system_clock::time_point time) {
    return formatTimestamp(toLocalTime(time));
}

}  // namespace ratedesk
