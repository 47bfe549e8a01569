#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ratedesk::workbook {

// Writes the UTF-8 of a code point (at most U+10FFFF) to out, which has room
// for 4 bytes; returns its length.
int encodeUtf8(char32_t cp, char* out);

// Appends the UTF-8 of a code point (at most U+10FFFF). Most text is ASCII,
// a byte of its own.
inline void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
        return;
    }
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(encodeUtf8(cp, bytes)));
}

// The value of a hexadecimal digit, either case; -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ASCII letters in lower case; every other byte (those of UTF-8 sequences
// too) as it is, whatever the locale.
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = asciiLower(c);
    return lower;
}

}  // namespace ratedesk::workbook
