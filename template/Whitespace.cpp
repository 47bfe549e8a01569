/*
 * Recognises white space in UTF-8 text byte by byte and trims it from both ends. trimWhitespace
 * relies on whitespaceLength for the wider set of spaces, while trimBlanks handles plain blanks
 * alone.
 */
#include "template/Whitespace.h"

namespace ratedesk {

std::size_t whitespaceLength(std::string_view text, std::size_t at) {
    // Past the end this yields 0, which matches none of the tests below, so a sequence cut short
    // at the end of the text is no space.
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const unsigned c0 = byte(at);
    if (c0 == ' ' || (c0 >= 0x09 && c0 <= 0x0D) || (c0 >= 0x1C && c0 <= 0x1F)) return 1;
    const unsigned c1 = byte(at + 1), c2 = byte(at + 2);
    // U+0085 (next line) and U+00A0 (no-break space).
    if (c0 == 0xC2 && (c1 == 0x85 || c1 == 0xA0)) return 2;
    if (c0 == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;  // U+1680
    if (c0 == 0xE2 && c1 == 0x80 &&
        ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF))
        return 3;                                          // U+2000..U+200A, U+2028/9, U+202F
    if (c0 == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
    if (c0 == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;  // U+3000
    return 0;
}

std::string_view trimWhitespace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t space = whitespaceLength(text, begin);
        if (space == 0) break;
        begin += space;
    }
    // Forward from the first non-blank, so a multi-byte space at the end is
    // recognised from its first byte.
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        if (const std::size_t space = whitespaceLength(text, i)) {
            i += space;
            continue;
        }
        ++i;
        // The end moves only past non-space bytes, so inner spaces survive: for " a b " it stops
        // at 4 and the result is "a b".
        end = i;
    }
    return text.substr(begin, end - begin);
}

std::string_view trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // A non-blank exists here, so the search from the back succeeds too.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace ratedesk
