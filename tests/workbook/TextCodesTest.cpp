/*
 * Checks the UTF-8 encoder and the hex digit reader against tables. Each code point goes through
 * both encodeUtf8 and appendUtf8, which must give the same bytes.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "workbook/TextCodes.h"

namespace ratedesk::workbook {
namespace {

TEST(TextCodes, Utf8OfEachLengthAtItsBounds) {
    struct Case {
        char32_t cp;
        std::string utf8;
    };
    // The encoded length changes between 0x7F and 0x80, 0x7FF and 0x800, and 0xFFFF and 0x10000;
    // 0x10FFFF is the last code point.
    const std::vector<Case> cases = {
        {0x00, std::string(1, '\0')},
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        char bytes[4] = {};
        const int length = encodeUtf8(c.cp, bytes);
        // Built from the returned length, as U+0000 encodes to a zero byte that would end a C
        // string.
        EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(length)), c.utf8)
            << "U+" << std::hex << static_cast<unsigned>(c.cp);
        // The leading x shows that existing text is kept.
        std::string appended = "x";
        appendUtf8(appended, c.cp);
        EXPECT_EQ(appended, "x" + c.utf8) << "U+" << std::hex << static_cast<unsigned>(c.cp);
    }
}

TEST(TextCodes, HexDigitsOfEitherCaseAndNothingElse) {
    const std::string digits = "0123456789abcdef";
    for (int value = 0; value < 16; ++value) {
        EXPECT_EQ(hexDigitValue(digits[value]), value);
        EXPECT_EQ(hexDigitValue(static_cast<char>(std::toupper(digits[value]))), value);
    }
    // Includes the direct neighbours of the three digit ranges, such as / before 0 and : after 9.
    for (const char c : {'g', 'G', 'x', '/', ':', '@', '`', ' ', '\0', '%', '\xC3'})
        EXPECT_EQ(hexDigitValue(c), -1) << int(c);
}

}  // namespace
}  // namespace ratedesk::workbook
