/*
 * Checks the text form of doubles in two ways: a table pins the exact spelling, and random values
 * must survive a trip through numberText and std::from_chars.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "workbook/NumberText.h"

namespace ratedesk::workbook {
namespace {

TEST(NumberText, ShortestRoundTripTextPointZeroOnWholesExponentsBelowATenThousandthOrFrom1e16) {
    struct Case {
        double value;
        std::string text;
    };
    // The rows sit on both sides of each switch: 0.0001 stays plain while 1e-05 gets an exponent,
    // and 9999999999999998, the last double below 1e16, stays plain too.
    const std::vector<Case> cases = {
        {150, "150.0"},
        {0, "0.0"},
        {-0.0, "-0.0"},
        {-0.5, "-0.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1234.5678, "1234.5678"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e-05, "1e-05"},
        {-1.5e-05, "-1.5e-05"},
        {123456789012345.0, "123456789012345.0"},
        {1234567890123456.0, "1234567890123456.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {-1e16, "-1e+16"},
        {1e22, "1e+22"},
        {1e100, "1e+100"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(numberText(c.value), c.text);
}

TEST(NumberText, ReadsBackToTheSameDouble) {
    // The fixed seed repeats the same values in each run.
    std::mt19937_64 random(20210101);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 20000; ++i) {
        // Random bits reach all magnitudes, which a uniform range of values would not.
        const double value = std::bit_cast<double>(bits(random));
        if (!std::isfinite(value)) continue;
        const std::string text = numberText(value);
        double back = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
        // The whole text must be consumed; a parse that stops early could still give a number.
        ASSERT_EQ(result.ptr, text.data() + text.size()) << text;
        // Comparing bits tells -0.0 from 0.0, which == does not.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << text;
    }
}

}  // namespace
}  // namespace ratedesk::workbook
