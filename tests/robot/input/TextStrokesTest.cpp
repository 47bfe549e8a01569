// How text becomes key strokes, the same for every input backend.

#include <gtest/gtest.h>

#include <vector>

#include "robot/input/SyntheticInput.h"

namespace ratedesk {
namespace {

TEST(TextStrokes, LineBreaksAndTabsAreKeysEveryOtherCharacterItselfControlCharactersNone) {
    // "\r\n" gives one Return, not two, while a lone "\r" or "\n" gives one each. The escaped
    // bytes are two characters in UTF-8, of two and three bytes.
    const std::vector<TextStroke> strokes = textStrokes("a\r\nb\nc\rd\te\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(strokes, (std::vector<TextStroke>{U'a', StrokeKey::Return, U'b', StrokeKey::Return,
                                                U'c', StrokeKey::Return, U'd', StrokeKey::Tab, U'e',
                                                U'\u00e9', U'\u20ac'}));
    EXPECT_TRUE(textStrokes("").empty());
    // Refused are control characters and malformed UTF-8: an impossible byte, a cut-off sequence,
    // a surrogate and an overlong form.
    for (const char* refused :
         {"bell\x07", "\xff", "\xc3", "\xed\xa0\x80", "\xc0\xaf", "del\x7f"}) {
        SCOPED_TRACE(refused);
        EXPECT_THROW(textStrokes(refused), SyntheticInputError);
    }
}

}  // namespace
}  // namespace ratedesk
