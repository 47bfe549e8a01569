#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ratedesk {

// The settings files' INI dialect, read as Qt's QSettings reads it for plain
// keys: [section] headers, key=value lines, ';' comments, '"' quoting,
// backslash escapes and continuation lines, and an unquoted ',' making a list
// (read back joined by ','). Values are UTF-8 (a UTF-8 byte-order mark at
// the start is skipped, as Qt does); keys are case-sensitive.
class IniFile {
  public:
    // The largest file read: settings are a few lines.
    static constexpr std::uintmax_t maxFileSize = 64 * 1024;

    IniFile() = default;
    static IniFile parse(std::string_view text);
    // A file that does not exist has no values. One that is not a regular
    // file (a pipe would block the read, a device never end it), is larger
    // than maxFileSize or cannot be read is refused: IniFileRefused, naming
    // the file and why.
    static IniFile read(const std::filesystem::path& file);

    // "section/key"; a single value comes trimmed of surrounding white space.
    std::optional<std::string> value(std::string_view key) const;

  private:
    std::map<std::string, std::string, std::less<>> values_;
};

class IniFileRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes file as one section holding one key, replacing it whole through a
// file beside it. Returns false when that fails.
bool writeIniValue(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, std::string_view value);

}  // namespace ratedesk
