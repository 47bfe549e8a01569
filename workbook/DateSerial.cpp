/*
 * Converts Excel date serials to calendar dates and back. Both directions pass through a count of
 * days from 1970-01-01, so each date system needs only its own epoch. The 1900 system has two
 * epochs, one on each side of the 29 February 1900 that Excel counts. Input that names no date
 * ends in a WorkbookError.
 */
#include "workbook/DateSerial.h"

#include <cmath>
#include <cstdio>

#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years run from March here, which puts the leap day last; January and February belong to the
    // year before.
    y -= m <= 2;
    // Integer division truncates towards zero, so negative years are shifted to round down.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: 1 March gives 0, 1 January gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

CalendarDate civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365; the last term keeps day 146096, the era's
    // final leap day, in year 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

const long long kEpoch1899_12_30 = daysFromCivil(1899, 12, 30);
const long long kEpoch1899_12_31 = daysFromCivil(1899, 12, 31);
const long long kEpoch1904_01_01 = daysFromCivil(1904, 1, 1);
const long long kLastDay = daysFromCivil(9999, 12, 31);

[[noreturn]] void noDate(double serial, const char* why) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", serial);
    throw WorkbookError(std::string("date serial ") + text + " names no date: " + why);
}

}  // namespace

CalendarDate dateFromSerial(double serial, DateSystem system) {
    if (!std::isfinite(serial)) noDate(serial, "not a finite number");
    // A coarse bound that keeps the cast to whole days in range; the exact limit is tested on the
    // day itself below.
    if (serial > 3e6) noDate(serial, "after the year 9999");
    // Before the whole days are taken: a huge negative serial has no integer.
    if (system == DateSystem::Excel1904 && serial < 0) noDate(serial, "before 1904-01-01");
    if (system == DateSystem::Excel1900 && serial < 1) noDate(serial, "before 1900-01-01");
    // Round to the nearest second first, so 23:59:59.9 is the next day.
    const double whole = std::floor(serial);
    long long days = static_cast<long long>(whole);
    if (std::round((serial - whole) * 86400.0) >= 86400.0) ++days;

    long long epochDay;
    if (system == DateSystem::Excel1904) {
        epochDay = kEpoch1904_01_01 + days;
    } else {
        // Tested after rounding, so 59.999999 is refused as well. Serial 59 counts from 31
        // December to 1900-02-28, serial 61 from 30 December to 1900-03-01.
        if (days == 60) noDate(serial, "29 February 1900 does not exist");
        epochDay = days < 60 ? kEpoch1899_12_31 + days : kEpoch1899_12_30 + days;
    }
    if (epochDay > kLastDay) noDate(serial, "after the year 9999");
    return civilFromDays(epochDay);
}

std::string isoDate(const CalendarDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

double serialFromDate(const CalendarDate& date, double dayFraction, DateSystem system) {
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31)
        throw WorkbookError("no such date " + isoDate(date));
    const long long day = daysFromCivil(date.year, static_cast<unsigned>(date.month),
                                        static_cast<unsigned>(date.day));
    // Days past the month's end spill into the next month, so the way back differs: 2021-02-30
    // returns as 2021-03-02.
    if (civilFromDays(day) != date) throw WorkbookError("no such date " + isoDate(date));
    if (day > kLastDay)
        throw WorkbookError("the date " + isoDate(date) + " is after the year 9999");
    double serial;
    if (system == DateSystem::Excel1904) {
        serial = static_cast<double>(day - kEpoch1904_01_01);
    } else {
        // 1900-02-28 is 60 days on and becomes 59; 1900-03-01 is 61 and stays, so no date gets
        // serial 60.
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
