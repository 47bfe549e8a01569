#include "cli/Output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace ratedesk::cli {

void printJsonLine(const nlohmann::json& value) {
    std::cout << value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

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
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

int WatchedStdout::finish(std::string_view command, int code) {
    std::cout.flush();
    if (error_ == 0 && std::ferror(stdout)) error_ = EIO;
    if (error_ == 0) return code;
    std::cerr << "ratedesk";
    if (!command.empty()) std::cerr << ' ' << command;
    std::cerr << ": the output was not written: " << std::strerror(error_) << '\n';
    return code == 0 ? 1 : code;
}

std::string oneLine(std::string_view cause) {
    std::string line;
    for (const char c : cause) {
        switch (c) {
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\v':
                line += "\\v";
                break;
            case '\f':
                line += "\\f";
                break;
            default:
                line += c;
        }
    }
    return line;
}

}  // namespace ratedesk::cli
