#include <gtest/gtest.h>

#include <string_view>

#include "template/Whitespace.h"

namespace ratedesk {
namespace {

TEST(Whitespace, TrimTakesAsciiAndUnicodeBlanksFromBothEndsOnly) {
    struct Case {
        std::string_view text;
        std::string_view trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {" Shanghai ", "Shanghai"},
        {"\t\r\nNingbo\v\f", "Ningbo"},
        {"Hong Kong", "Hong Kong"},  // inner blanks stay
        {"\xC2\xA0"
         "Sydney\xC2\xA0",
         "Sydney"},  // no-break space
        {"\xE3\x80\x80"
         "Busan\xE2\x80\x83",
         "Busan"},                                    // ideographic and em space
        {"Kobe\xE2\x80\x8B", "Kobe\xE2\x80\x8B"},     // zero-width space is no space
        {"\xC3\xA9t\xC3\xA9 ", "\xC3\xA9t\xC3\xA9"},  // é keeps its bytes
        {"\x1F"
         "Tokyo\x1C",
         "Tokyo"},  // separators
        {"Ma\xC2\xA0\xC2\xA0", "Ma"},
    };
    for (const Case& c : cases) EXPECT_EQ(trimWhitespace(c.text), c.trimmed) << c.text;
}

TEST(Whitespace, LengthIsTheBytesOfOneCharacter) {
    EXPECT_EQ(whitespaceLength(" x", 0), 1u);
    EXPECT_EQ(whitespaceLength("\xC2\xA0x", 0), 2u);
    EXPECT_EQ(whitespaceLength("\xE2\x80\xAFx", 0), 3u);
    EXPECT_EQ(whitespaceLength("x ", 0), 0u);
    EXPECT_EQ(whitespaceLength("\xC2", 0), 0u);  // cut short: not a space
    EXPECT_EQ(whitespaceLength("x", 1), 0u);     // past the end
}

}  // namespace
}  // namespace ratedesk
