/*
 * Checks the conversion between spreadsheet day serials and calendar dates under both date
 * systems. Tables fix known pairs, the edges of each system and the refusals, which must arrive as
 * WorkbookError. A day-by-day loop then sends serials through dateFromSerial and back through
 * serialFromDate, so a change to one function has to be matched in the other.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "workbook/DateSerial.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {
namespace {

using ::testing::HasSubstr;

// One second as a fraction of a day, the unit in which serials carry time.
constexpr double kSecond = 1.0 / 86400.0;

// One serial and the date it stands for. The tests read it in either direction, so a row used for
// the inverse must hold a whole serial, without a time of day.
struct DateCase {
    double serial;
    DateSystem system;
    CalendarDate date;
};

// The 1900 system steps from 59, 28 February, to 61, 1 March: 60 is left out here because it is an
// error. For the rounding rows, 0.4 seconds before midnight rounds up to the next day's serial,
// while 0.6 seconds before it rounds to 23:59:59 and keeps the old day.
TEST(DateSerial, SerialsNameTheirCalendarDates) {
    const std::vector<DateCase> cases = {
        {44197, DateSystem::Excel1900, {2021, 1, 1}},
        {1, DateSystem::Excel1900, {1900, 1, 1}},
        {59, DateSystem::Excel1900, {1900, 2, 28}},
        {61, DateSystem::Excel1900, {1900, 3, 1}},
        {36526, DateSystem::Excel1900, {2000, 1, 1}},
        {36585, DateSystem::Excel1900, {2000, 2, 29}},
        {2958465, DateSystem::Excel1900, {9999, 12, 31}},
        {44197.75, DateSystem::Excel1900, {2021, 1, 1}},  // the time of day is dropped
        // The 1904 system counts from 1904-01-01, 1462 days after the 1900 system.
        {0, DateSystem::Excel1904, {1904, 1, 1}},
        {44197 - 1462, DateSystem::Excel1904, {2021, 1, 1}},
        {59, DateSystem::Excel1904, {1904, 2, 29}},  // 1904 is a leap year
        {2957003, DateSystem::Excel1904, {9999, 12, 31}},
        // Times just below midnight reach the next day only within half a second.
        {44196 + 1 - 0.4 * kSecond, DateSystem::Excel1900, {2021, 1, 1}},
        {44196 + 1 - 0.6 * kSecond, DateSystem::Excel1900, {2020, 12, 31}},
        {1 - 0.4 * kSecond, DateSystem::Excel1904, {1904, 1, 2}},
        {1 - 0.6 * kSecond, DateSystem::Excel1904, {1904, 1, 1}},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(isoDate(dateFromSerial(c.serial, c.system)), isoDate(c.date))
            << c.serial << " in " << static_cast<int>(c.system);
}

// Rounding comes before the check for the missing day: 0.4 seconds short of 60 becomes 60 and is
// refused, although its whole part is 59. By contrast 0.999 is about 86 seconds short of day 1,
// too far to round up, so it stays before the first date.
TEST(DateSerial, SerialsThatNameNoDateAreErrors) {
    struct Case {
        double serial;
        DateSystem system;
        std::string why;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {60, DateSystem::Excel1900, "29 February 1900"},
        {60.5, DateSystem::Excel1900, "29 February 1900"},
        {59 + 1 - 0.4 * kSecond, DateSystem::Excel1900, "29 February 1900"},
        {0.999, DateSystem::Excel1900, "before 1900-01-01"},
        {0, DateSystem::Excel1900, "before 1900-01-01"},
        {-1, DateSystem::Excel1900, "before 1900-01-01"},
        {-0.5, DateSystem::Excel1904, "before 1904-01-01"},
        {2958466, DateSystem::Excel1900, "after the year 9999"},
        {2957004, DateSystem::Excel1904, "after the year 9999"},
        {1e300, DateSystem::Excel1900, "after the year 9999"},
        // Far below any long long: refused before its whole days are taken.
        {-1e300, DateSystem::Excel1900, "before 1900-01-01"},
        {-1e300, DateSystem::Excel1904, "before 1904-01-01"},
        {nan, DateSystem::Excel1900, "not a finite number"},
        {inf, DateSystem::Excel1904, "not a finite number"},
        {-inf, DateSystem::Excel1900, "not a finite number"},
    };
    for (const Case& c : cases) {
        try {
            const CalendarDate date = dateFromSerial(c.serial, c.system);
            // Reached when nothing was thrown; the date that came back goes into the message.
            ADD_FAILURE() << c.serial << " gave " << isoDate(date);
        } catch (const WorkbookError& e) {
            EXPECT_THAT(e.what(), HasSubstr("names no date")) << c.serial;
            // The reason is checked as well as the type, so a serial refused on the wrong ground,
            // such as NaN reported as too early, still fails.
            EXPECT_THAT(e.what(), HasSubstr(c.why)) << c.serial;
        }
    }
}

TEST(DateSerial, SerialFromDateInvertsDateFromSerial) {
    const std::vector<DateCase> cases = {
        {44197, DateSystem::Excel1900, {2021, 1, 1}},     {1, DateSystem::Excel1900, {1900, 1, 1}},
        {59, DateSystem::Excel1900, {1900, 2, 28}},       {61, DateSystem::Excel1900, {1900, 3, 1}},
        {2958465, DateSystem::Excel1900, {9999, 12, 31}}, {0, DateSystem::Excel1904, {1904, 1, 1}},
        {42735, DateSystem::Excel1904, {2021, 1, 1}},
    };
    for (const DateCase& c : cases) {
        // Exact comparison of doubles holds here: the serials are whole numbers, and a quarter
        // day, 06:00, has an exact binary form at these sizes.
        EXPECT_EQ(serialFromDate(c.date, 0, c.system), c.serial) << isoDate(c.date);
        EXPECT_EQ(serialFromDate(c.date, 0.25, c.system), c.serial + 0.25) << isoDate(c.date);
    }
    // Every day of a stretch that crosses leap days, centuries and the
    // phantom day, in both systems.
    for (const DateSystem system : {DateSystem::Excel1900, DateSystem::Excel1904}) {
        // Serial 0 is a date, 1904-01-01, in the 1904 system, but dateFromSerial refuses it in the
        // 1900 system, so the loop starts at 1 there.
        const double first = system == DateSystem::Excel1900 ? 1 : 0;
        // The range runs beyond 2100, a century year without a leap day, as well as through 2000,
        // which has one.
        for (double serial = first; serial < 80000; serial += 1) {
            // dateFromSerial throws for 60, which would end the test.
            if (system == DateSystem::Excel1900 && serial == 60) continue;
            const CalendarDate date = dateFromSerial(serial, system);
            ASSERT_EQ(serialFromDate(date, 0, system), serial) << isoDate(date);
        }
    }
}

// The rows cover days and months the calendar lacks, dates before each system's start and years
// after 9999. The start differs by direction: serialFromDate accepts 1899-12-31 as serial 0 of the
// 1900 system, while dateFromSerial refuses to read 0 back as a date.
TEST(DateSerial, DatesWithoutASerialAreErrors) {
    struct Case {
        CalendarDate date;
        DateSystem system;
    };
    const std::vector<Case> cases = {
        {{1900, 2, 29}, DateSystem::Excel1900},  // Excel counts it; the calendar has none
        {{2021, 2, 29}, DateSystem::Excel1900}, {{2021, 4, 31}, DateSystem::Excel1900},
        {{2021, 13, 1}, DateSystem::Excel1904}, {{2021, 0, 1}, DateSystem::Excel1900},
        {{2021, 1, 0}, DateSystem::Excel1900},  {{1899, 12, 30}, DateSystem::Excel1900},
        {{1850, 6, 1}, DateSystem::Excel1900},  {{1903, 12, 31}, DateSystem::Excel1904},
        {{10000, 1, 1}, DateSystem::Excel1900}, {{10000, 1, 1}, DateSystem::Excel1904},
    };
    for (const Case& c : cases)
        EXPECT_THROW(serialFromDate(c.date, 0, c.system), WorkbookError) << isoDate(c.date);
    // Serial 0 is the 1900 system's day before its first day, where times
    // without a date live.
    EXPECT_EQ(serialFromDate({1899, 12, 31}, 0.5, DateSystem::Excel1900), 0.5);
}

TEST(DateSerial, IsoDatePadsEveryField) {
    EXPECT_EQ(isoDate({2021, 1, 1}), "2021-01-01");
    // A year below 1000 shows that the year is padded to four digits, which keeps the text's order
    // the same as the dates'.
    EXPECT_EQ(isoDate({987, 12, 9}), "0987-12-09");
}

}  // namespace
}  // namespace ratedesk::workbook
