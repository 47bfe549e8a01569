#pragma once

#include <gmock/gmock.h>

#include <string>
#include <string_view>

namespace ratedesk::test {

// The shapes of text the job records hold, checked without regular
// expressions (gtest's own are POSIX ones only on POSIX systems).

inline bool isDigits(std::string_view text, std::size_t count) {
    if (text.size() != count) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// prefix + "0x" + lower-case hex digits + "/"
inline bool isRecordPath(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    if (!text.starts_with("0x") || !text.ends_with("/") || text.size() < 4) return false;
    for (const char c : text.substr(2, text.size() - 3))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// "YYYY-MM-DD hh:mm:ss" with an optional ".uuuuuu"
inline bool isTimestampText(std::string_view text) {
    if (text.size() != 19 && text.size() != 26) return false;
    const auto at = [&](std::size_t pos, std::size_t count) { return text.substr(pos, count); };
    return isDigits(at(0, 4), 4) && text[4] == '-' && isDigits(at(5, 2), 2) && text[7] == '-' &&
           isDigits(at(8, 2), 2) && text[10] == ' ' && isDigits(at(11, 2), 2) && text[13] == ':' &&
           isDigits(at(14, 2), 2) && text[16] == ':' && isDigits(at(17, 2), 2) &&
           (text.size() == 19 || (text[19] == '.' && isDigits(at(20, 6), 6)));
}

MATCHER_P(IsRecordPathUnder, prefix, std::string("is ") + prefix + "0x<hex digits>/") {
    return isRecordPath(arg, prefix);
}

MATCHER(IsTimestampText, "is a timestamp text YYYY-MM-DD hh:mm:ss[.uuuuuu]") {
    return isTimestampText(arg);
}

// "ratedesk " + digits "." digits, anything, and the end of the line
MATCHER(IsVersionLine, "is ratedesk N.N...\\n") {
    std::string_view text(arg);
    if (!text.starts_with("ratedesk ") || !text.ends_with("\n")) return false;
    text.remove_prefix(9);
    const std::size_t dot = text.find('.');
    const auto digitsUpTo = [&](std::string_view part) {
        return !part.empty() && isDigits(part, part.size());
    };
    if (dot == std::string_view::npos || !digitsUpTo(text.substr(0, dot))) return false;
    const std::string_view rest = text.substr(dot + 1);
    std::size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
    return n > 0;
}

}  // namespace ratedesk::test
