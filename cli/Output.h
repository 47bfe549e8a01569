#pragma once

#include <nlohmann/json.hpp>
#include <streambuf>
#include <string>
#include <string_view>

namespace ratedesk::cli {

// "convert auto FILE": the carrier is told from the sheet.
inline constexpr std::string_view kAutomatic = "auto";

// One JSON value a line on stdout; text that is no UTF-8 is replaced, not fatal.
void printJsonLine(const nlohmann::json& value);

// Text as it may be printed: line breaks, tabs and every other control
// character (ESC, BEL, C1), the characters that turn the direction of text
// (U+202E and its kin) and bytes that are no UTF-8 shown as escapes ("\n",
// "\x1b", "\u202e", "\xff"), so that a file name or a cell's text stays
// one line and cannot act on the terminal.
std::string oneLine(std::string_view text);

// Watches what std::cout writes to stdout while it lives, keeping the cause
// of the first write that failed (a full disk, a closed pipe).
class WatchedStdout : private std::streambuf {
  public:
    WatchedStdout();
    ~WatchedStdout() override;
    WatchedStdout(const WatchedStdout&) = delete;
    WatchedStdout& operator=(const WatchedStdout&) = delete;

    // Flushes; when not all got out, says so with the cause on stderr and
    // turns a success into exit code 1. Other codes stay.
    int finish(std::string_view command, int code);

  private:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int sync() override;
    std::streamsize put(const char* text, std::streamsize size);
    void noteFailure();

    std::streambuf* previous_;
    int error_ = 0;
};

}  // namespace ratedesk::cli
