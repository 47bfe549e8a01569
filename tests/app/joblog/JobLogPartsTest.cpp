// Pure parts of the job log: timestamp text, push ids and record URLs.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <set>
#include <string>
#include <utility>

#include "app/joblog/JobLog.h"
#include "app/joblog/PushId.h"
#include "app/joblog/Timestamp.h"

namespace ratedesk {
namespace {

// Pins the text the job log builds: local timestamps, 20-character push ids and record URLs.
// Timestamps are checked first from plain fields, then from a system clock value through the local
// time zone. Ids are checked within one generator and between two. No journal or server takes
// part.
TEST(TimestampText, FormatsWithAndWithoutFraction) {
    struct Case {
        LocalTime time;
        const char* text;
    };
    // The fraction has six digits, so 120 microseconds print as .000120, while a zero fraction
    // drops the dot too. Year 999 is padded to four digits.
    const Case cases[] = {
        {{2021, 3, 4, 9, 15, 2, 120}, "2021-03-04 09:15:02.000120"},
        {{2021, 3, 4, 9, 15, 2, 0}, "2021-03-04 09:15:02"},
        {{2021, 12, 31, 23, 59, 59, 999999}, "2021-12-31 23:59:59.999999"},
        {{999, 1, 1, 0, 0, 0, 100000}, "0999-01-01 00:00:00.100000"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatTimestamp(c.time), c.text);
}

TEST(TimestampText, ConvertsTheClockToLocalTime) {
    // A time built from local calendar fields must come back as those fields.
    std::tm fields{};
    fields.tm_year = 2021 - 1900;
    fields.tm_mon = 2;
    fields.tm_mday = 4;
    fields.tm_hour = 9;
    fields.tm_min = 15;
    fields.tm_sec = 2;
    // -1 lets mktime work out daylight saving; a fixed 0 would shift the hour in a zone where it
    // applies on that date.
    fields.tm_isdst = -1;
    const auto whole = std::chrono::system_clock::from_time_t(std::mktime(&fields));
    EXPECT_EQ(timestampText(whole), "2021-03-04 09:15:02");
    EXPECT_EQ(timestampText(whole + std::chrono::microseconds(120)), "2021-03-04 09:15:02.000120");
    // Below the microsecond is cut, not rounded up into the next second.
    EXPECT_EQ(timestampText(whole + std::chrono::nanoseconds(999'999'999)),
              "2021-03-04 09:15:02.999999");
}

TEST(PushId, HasTheDatabaseFormat) {
    PushIdGenerator generator;
    const std::int64_t millis = 1'614'849'302'123;
    const std::string id = generator.next(millis);
    ASSERT_EQ(id.size(), 20u);
    EXPECT_EQ(id.find_first_not_of(PushIdGenerator::alphabet), std::string::npos);
    EXPECT_EQ(pushIdMillis(id), millis);
    // Both calls pass a time earlier than the id above, so this checks that two such ids share
    // their eight-character time part, not that the part encodes 0.
    EXPECT_EQ(generator.next(0).substr(0, 8), generator.next(0).substr(0, 8));
    EXPECT_EQ(pushIdMillis("not a push id"), -1);
    // The alphabet is in ASCII order, so text order is time order.
    EXPECT_LT(PushIdGenerator().next(millis), PushIdGenerator().next(millis + 1));
}

TEST(PushId, IncreasesWithinOneMillisecondAndWhenTheClockGoesBack) {
    PushIdGenerator generator;
    std::string previous = generator.next(1'000);
    std::set<std::string> seen{previous};
    for (int i = 0; i < 5000; ++i) {
        // Every seventh call, the first included, passes 999 after 1'000 was used, so the rising
        // order has to come from the generator and not from the time.
        const std::string id = generator.next(i % 7 == 0 ? 999 : 1'000);
        EXPECT_LT(previous, id);
        seen.insert(id);
        previous = id;
    }
    EXPECT_EQ(seen.size(), 5001u);
    const std::string later = generator.next(2'000);
    EXPECT_LT(previous, later);
    EXPECT_EQ(pushIdMillis(later), 2'000);
}

TEST(PushId, TwoGeneratorsDoNotShareTheRandomPart) {
    // Both ids get time 5, so substr(8) drops the equal time part and compares the other 12
    // characters.
    EXPECT_NE(PushIdGenerator().next(5).substr(8), PushIdGenerator().next(5).substr(8));
}

TEST(RecordUrl, JoinsWithOneSlashAndEncodesTheCredential) {
    struct Case {
        const char* base;
        const char* path;
        const char* auth;
        const char* url;
    };
    // Slashes between base and path collapse to one, whichever side brings them. An empty
    // credential adds no query; otherwise reserved characters are percent-encoded, so an & in it
    // cannot start a second parameter.
    const Case cases[] = {
        {"https://db.example/", "Login_Details/0x1/", "",
         "https://db.example/Login_Details/0x1/K.json"},
        {"https://db.example", "Login_Details/0x1/", "",
         "https://db.example/Login_Details/0x1/K.json"},
        {"https://db.example//", "/Job_Details/Ratesheet_Updates/0xabcd/", "",
         "https://db.example/Job_Details/Ratesheet_Updates/0xabcd/K.json"},
        {"http://127.0.0.1:8080/", "A/0x1/", "s3cr3t",
         "http://127.0.0.1:8080/A/0x1/K.json?auth=s3cr3t"},
        {"https://db.example", "A/0x1/", "a b&c=d/e+f%",
         "https://db.example/A/0x1/K.json?auth=a%20b%26c%3Dd%2Fe%2Bf%25"},
        {"https://db.example", "A/0x1/", "tok-_.~9",
         "https://db.example/A/0x1/K.json?auth=tok-_.~9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withAuthParameter(recordUrl(c.base, c.path, "K"), c.auth), c.url) << c.base;
}

// A query written into the address stays a query, after the record's path.
TEST(RecordUrl, KeepsTheAddressesQueryAtTheEnd) {
    EXPECT_EQ(recordUrl("https://db.example/?auth=q", "A/0x1/", "K"),
              "https://db.example/A/0x1/K.json?auth=q");
    EXPECT_EQ(recordUrl("https://db.example/base/?ns=x#part", "A/0x1/", "K"),
              "https://db.example/base/A/0x1/K.json?ns=x");
    EXPECT_EQ(withAuthParameter(recordUrl("https://db.example/?ns=x", "A/", "K"), "t"),
              "https://db.example/A/K.json?ns=x&auth=t");
}

// What may carry a credential never reaches a text: the user part and the
// query go, the rest stays.
TEST(ShownAddress, LeavesOutTheUserPartAndTheQuery) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://db.example/A/K.json", "https://db.example/A/K.json"},
        {"https://user:pw@db.example/A/K.json", "https://db.example/A/K.json"},
        {"https://user@db.example:8443/A", "https://db.example:8443/A"},
        {"https://a@b:c@db.example/", "https://db.example/"},
        {"https://db.example/A/K.json?auth=secret", "https://db.example/A/K.json"},
        {"https://u:p@db.example/A?auth=s#f", "https://db.example/A"},
        {"https://db.example/mail@x/K.json", "https://db.example/mail@x/K.json"},
        {"https://db.example#frag", "https://db.example"},
        {"not an address?x=1", "not an address"},
    };
    for (const auto& [url, shown] : cases) EXPECT_EQ(shownAddress(url), shown) << url;
    const DeliveryFailed failed(DeliveryFault::HttpStatus, "https://u:pw@db.example/K.json?auth=s",
                                "HTTP 503");
    EXPECT_EQ(std::string(failed.what()), "PUT https://db.example/K.json: HTTP 503");
}

}  // namespace
}  // namespace ratedesk
