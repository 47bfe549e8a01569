/*
 * Guards what the commands print. WatchedStdout takes the place of std::cout's buffer and hands
 * everything to C stdio, where a failed write leaves its cause in errno; the first cause is kept
 * until finish reports it. oneLine walks its text one UTF-8 sequence at a time and escapes what is
 * invalid or would act on a terminal.
 */
#include "cli/Output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace ratedesk::cli {

void printJsonLine(const nlohmann::json& value) {
    // The indent of -1 gives the compact form without line breaks, which keeps one value on one
    // line.
    std::cout << value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// No put area is set, so single characters arrive in overflow and strings in xsputn, and both end
// in put. The old buffer is kept because std::cout must not be left pointing at a destroyed one.
WatchedStdout::WatchedStdout() : previous_(std::cout.rdbuf(this)) {}

WatchedStdout::~WatchedStdout() { std::cout.rdbuf(previous_); }

WatchedStdout::int_type WatchedStdout::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return put(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize WatchedStdout::xsputn(const char* text, std::streamsize size) {
    return put(text, size);
}

int WatchedStdout::sync() {
    // Cleared first, so that noteFailure sees the cause of this call and not a leftover.
    errno = 0;
    if (std::fflush(stdout) == 0) return 0;
    noteFailure();
    return -1;
}

std::streamsize WatchedStdout::put(const char* text, std::streamsize size) {
    errno = 0;
    const std::size_t written = std::fwrite(text, 1, static_cast<std::size_t>(size), stdout);
    if (written < static_cast<std::size_t>(size)) noteFailure();
    return static_cast<std::streamsize>(written);
}

void WatchedStdout::noteFailure() {
    // EIO steps in when errno was not set, because an error_ of 0 means that nothing failed.
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

int WatchedStdout::finish(std::string_view command, int code) {
    std::cout.flush();
    // The stream's own error flag also shows failed writes to stdout that did not pass through
    // this buffer.
    if (error_ == 0 && std::ferror(stdout)) error_ = EIO;
    if (error_ == 0) return code;
    std::cerr << "ratedesk";
    if (!command.empty()) std::cerr << ' ' << command;
    std::cerr << ": the output was not written: " << std::strerror(error_) << '\n';
    return code == 0 ? 1 : code;
}

namespace {

// The length of the UTF-8 sequence at text[at] and its code point; 0 for a
// byte that starts none.
std::size_t utf8Sequence(std::string_view text, std::size_t at, char32_t& point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    // C0 and C1 could begin only overlong forms, and leads above F4 only code points past
    // U+10FFFF, so neither starts a sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    // The least code point for each length, indexed by the length, rejects overlong forms: E0 80
    // 80 decodes to 0, which is below 0x800. Surrogates are no characters in UTF-8 either.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

// Characters a terminal acts on or that turn the text's direction: shown
// as their escapes, never passed on.
bool isControlOrBidi(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E ||
           c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string oneLine(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string line;
    line.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = utf8Sequence(text, at, c);
        // Only one byte is consumed, so decoding resumes at the very next one: a cut-off E2 82 at
        // the end gives "\xe2\x82".
        if (length == 0) {
            // Not UTF-8: the byte as it is in the file.
            const auto b = static_cast<unsigned char>(text[at]);
            line += "\\x";
            line += kHex[b >> 4];
            line += kHex[b & 15];
            ++at;
            continue;
        }
        if (!isControlOrBidi(c)) {
            line.append(text.substr(at, length));
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else if (c == '\v') {
            line += "\\v";
        } else if (c == '\f') {
            line += "\\f";
        } else if (c < 0x80) {
            line += "\\x";
            line += kHex[c >> 4];
            line += kHex[c & 15];
        } else {
            line += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) line += kHex[(c >> shift) & 15];
        }
        at += length;
    }
    return line;
}

}  // namespace ratedesk::cli
