#pragma once

#include <string>

namespace ratedesk::workbook {

enum class DateSystem { Excel1900 = 1900, Excel1904 = 1904 };

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const CalendarDate&) const = default;
};

// The calendar arithmetic of the readers and converters, on <chrono>'s
// proleptic Gregorian calendar (years -32767 to 32767).
// True for a day the calendar has: no 30 February, no month 13.
bool isCalendarDate(const CalendarDate& date);
// Days since 1970-01-01 of a calendar date, and the date of such a count.
long long daysSinceEpoch(const CalendarDate& date);
CalendarDate dateOfDay(long long daysSinceEpoch);

// The calendar date of a date serial; the time of day is dropped. Throws
// WorkbookError for serials that name no date: below 1 (1900 system) or below
// 0 (1904 system), the 1900 system's phantom 29 February 1900 (serial 60),
// non-finite values, and dates after 9999-12-31.
CalendarDate dateFromSerial(double serial, DateSystem system);

// "2021-01-01"
std::string isoDate(const CalendarDate& date);

// The serial of a calendar date with an optional day fraction; used for
// ISO date cells. Throws WorkbookError where the date has no serial.
double serialFromDate(const CalendarDate& date, double dayFraction, DateSystem system);

}  // namespace ratedesk::workbook
