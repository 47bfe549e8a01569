#pragma once

#include <cstddef>
#include <string_view>

namespace ratedesk {

// White space as Python's str.split() and str.strip() see it: ASCII blanks and
// line breaks, the separators U+001C..U+001F and the Unicode spaces (the
// no-break space among them), in UTF-8.

// Bytes of the white-space character at `at`; 0 when none starts there.
std::size_t whitespaceLength(std::string_view text, std::size_t at);

// The text without white space at either end.
std::string_view trimWhitespace(std::string_view text);

// The text without ASCII blanks (U+0020 only) at either end, as the carriers'
// own place lists are trimmed.
std::string_view trimBlanks(std::string_view text);

}  // namespace ratedesk
