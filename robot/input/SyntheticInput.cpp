/*
 * Holds the rules shared by input backends: how a computed point becomes a pixel and how UTF-8
 * text becomes key strokes. Both refuse bad input with a SyntheticInputError. textStrokes decodes
 * and checks one character at a time and returns strokes only once the whole text has passed.
 */
#include "robot/input/SyntheticInput.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace ratedesk {

namespace {

int dropFraction(double value) {
    const double whole = std::trunc(value);
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // Converting an out-of-range double to int would be undefined behavior.
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()))
        throw SyntheticInputError("a screen position outside any screen: " + std::to_string(value));
    return static_cast<int>(whole);
}

std::string codePointName(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

}  // namespace

PixelPosition wholePixel(ScreenPoint point) {
    return {dropFraction(point.x), dropFraction(point.y)};
}

std::string_view keyName(NamedKey key) {
    switch (key) {
        case NamedKey::Up:
            return "up";
        case NamedKey::Down:
            return "down";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

std::vector<TextStroke> textStrokes(std::string_view utf8) {
    std::vector<TextStroke> strokes;
    std::size_t i = 0;
    // Reports the first byte of the bad sequence, counted from 1. It must throw, as the code after
    // each call relies on the check having passed.
    const auto invalid = [&] {
        throw SyntheticInputError("cannot type text that is not UTF-8 (at byte " +
                                  std::to_string(i + 1) + ")");
    };
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The high bits of the first byte give the length; 0 marks a byte that cannot start a
        // character.
        std::size_t length = lead < 0x80         ? 1
                             : (lead >> 5) == 6  ? 2
                             : (lead >> 4) == 14 ? 3
                             : (lead >> 3) == 30 ? 4
                                                 : 0;
        if (length == 0 || i + length > utf8.size()) invalid();
        // Keeps the payload bits of the first byte. For the bytes C3 A9 the length is 2 and the
        // mask 0x1f, which leaves 3; the loop then makes (3 << 6) | 0x29 = 0xE9.
        char32_t c = length == 1 ? lead : lead & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xc0) != 0x80) invalid();
            c = (c << 6) | (next & 0x3f);
        }
        // Indexed by length, this refuses a character written in more bytes than it needs: C0 80
        // decodes to 0, below the 0x80 that two bytes require. Surrogates and values above
        // 0x10ffff are refused as well.
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < smallest[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) invalid();

        if (c == '\r' || c == '\n') {
            // The '\n' of a "\r\n" adds nothing, since its '\r' already gave the Return; "\r\n\n"
            // gives two.
            if (!(c == '\n' && i > 0 && utf8[i - 1] == '\r'))
                strokes.emplace_back(StrokeKey::Return);
        } else if (c == '\t') {
            strokes.emplace_back(StrokeKey::Tab);
        } else if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
            throw SyntheticInputError("no key types the control character " + codePointName(c) +
                                      " (at byte " + std::to_string(i + 1) + " of the text)");
        } else {
            strokes.emplace_back(c);
        }
        i += length;
    }
    return strokes;
}

}  // namespace ratedesk
