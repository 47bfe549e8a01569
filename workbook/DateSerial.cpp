/*
 * Converts between date serials and calendar dates for the 1900 and the 1904 date system. Both
 * directions pass through a count of days since 1970-01-01, which std::chrono turns into year,
 * month and day or back, so a date system comes down to the day its serials count from, plus the
 * 1900 system's extra leap day. The day arithmetic itself checks nothing; the two serial
 * conversions test their input first and throw WorkbookError where there is no counterpart.
 */
#include "workbook/DateSerial.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

namespace {

namespace chr = std::chrono;

constexpr int kFirstYear = static_cast<int>(chr::year::min());
constexpr int kLastYear = static_cast<int>(chr::year::max());

chr::year_month_day ymdOf(const CalendarDate& date) {
    return {chr::year(date.year), chr::month(static_cast<unsigned>(date.month)),
            chr::day(static_cast<unsigned>(date.day))};
}

const long long kEpoch1899_12_30 = daysSinceEpoch({1899, 12, 30});
const long long kEpoch1899_12_31 = daysSinceEpoch({1899, 12, 31});
const long long kEpoch1904_01_01 = daysSinceEpoch({1904, 1, 1});
const long long kLastDay = daysSinceEpoch({9999, 12, 31});

[[noreturn]] void noDate(double serial, const char* why) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", serial);
    throw WorkbookError(std::string("date serial ") + text + " names no date: " + why);
}

}  // namespace

bool isCalendarDate(const CalendarDate& date) {
    // Tested on the plain ints first: std::chrono keeps a month or day in one byte, so a value
    // such as 257 need not survive the cast, and ok() could then accept a wrong date.
    if (date.year < kFirstYear || date.year > kLastYear || date.month < 1 || date.month > 12 ||
        date.day < 1 || date.day > 31)
        return false;
    return ymdOf(date).ok();
}

// Expects a date that isCalendarDate accepts. A day past the end of its month is not refused but
// runs on: 2021-02-30 counts as 2021-03-02.
long long daysSinceEpoch(const CalendarDate& date) {
    return chr::sys_days(ymdOf(date)).time_since_epoch().count();
}

CalendarDate dateOfDay(long long daysSinceEpoch) {
    const chr::year_month_day date{chr::sys_days(chr::days(daysSinceEpoch))};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

CalendarDate dateFromSerial(double serial, DateSystem system) {
    // NaN compares false with everything, so the range tests below would let it through to the
    // integer cast.
    if (!std::isfinite(serial)) noDate(serial, "not a finite number");
    // A coarse bound that keeps the cast in range; the exact last day is tested at the end.
    if (serial > 3e6) noDate(serial, "after the year 9999");
    // Before the whole days are taken: a huge negative serial has no integer.
    if (system == DateSystem::Excel1904 && serial < 0) noDate(serial, "before 1904-01-01");
    if (system == DateSystem::Excel1900 && serial < 1) noDate(serial, "before 1900-01-01");
    // Round to the nearest second first, so 23:59:59.9 is the next day.
    const double whole = std::floor(serial);
    long long days = static_cast<long long>(whole);
    // 44196.999999 is 86399.9 seconds into its day, which rounds to 86400, so it gives day 44197,
    // 2021-01-01.
    if (std::round((serial - whole) * 86400.0) >= 86400.0) ++days;

    long long epochDay;
    if (system == DateSystem::Excel1904) {
        epochDay = kEpoch1904_01_01 + days;
    } else {
        // Tested after rounding, so 59.999999 is refused too. Serial 59 is 28 February and 61 is 1
        // March.
        if (days == 60) noDate(serial, "29 February 1900 does not exist");
        epochDay = days < 60 ? kEpoch1899_12_31 + days : kEpoch1899_12_30 + days;
    }
    if (epochDay > kLastDay) noDate(serial, "after the year 9999");
    return dateOfDay(epochDay);
}

std::string isoDate(const CalendarDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

double serialFromDate(const CalendarDate& date, double dayFraction, DateSystem system) {
    // Past <chrono>'s last year a date is after 9999 before it is anything else.
    if (date.year > kLastYear)
        throw WorkbookError("the date " + isoDate(date) + " is after the year 9999");
    if (!isCalendarDate(date)) throw WorkbookError("no such date " + isoDate(date));
    const long long day = daysSinceEpoch(date);
    if (day > kLastDay)
        throw WorkbookError("the date " + isoDate(date) + " is after the year 9999");
    double serial;
    if (system == DateSystem::Excel1904) {
        serial = static_cast<double>(day - kEpoch1904_01_01);
    } else {
        // 1900-03-01 lies 61 days after 1899-12-30 and keeps 61; 1900-02-28 lies 60 days after it
        // and becomes 59, so no date gets 60.
        const long long fromEpoch = day - kEpoch1899_12_30;
        // Dates before 1900-03-01 sit one lower: Excel counts a 29 February 1900.
        serial = static_cast<double>(fromEpoch < 61 ? fromEpoch - 1 : fromEpoch);
    }
    // Serial 0 stays: it carries times of day without a date.
    if (serial < 0)
        throw WorkbookError("the date " + isoDate(date) + " lies before the first day of the " +
                            std::to_string(static_cast<int>(system)) + " date system");
    return serial + dayFraction;
}

}  // namespace ratedesk::workbook
