#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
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

// A value to set: "section/key" and its text.
struct IniSetting {
    std::string key;
    std::string value;
};

// The text with each setting's value in place: where the key is (every
// line of it, as QSettings and IniFile take the last), its value is
// replaced and the rest of the line (a comment) kept; a key missing is added
// at the end of its section, a section missing at the end of the text.
// Comments, other keys and sections, and the line ends stay as they were.
// Values are written as QSettings writes them, so both read them back
// exactly; a value with a character beyond U+FFFF (which Qt's INI reading
// cannot keep) is refused (std::invalid_argument).
std::string withIniValues(std::string_view text, std::span<const IniSetting> settings);

// Sets the values in file (made, with its folder, when missing) through a
// file beside it renamed over it, so that a reader sees the old file or the
// new one. A file IniFile::read refuses is refused alike (IniFileRefused);
// one that cannot be written throws std::runtime_error with the cause.
void updateIniFile(const std::filesystem::path& file, std::span<const IniSetting> settings);

// Writes file as one section holding one key, replacing it whole through a
// file beside it. Returns false when that fails.
bool writeIniValue(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, std::string_view value);

}  // namespace ratedesk
