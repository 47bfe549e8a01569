#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ratedesk {

// The settings files' INI dialect, read as Qt's QSettings reads it for plain
// keys: [section] headers, key=value lines, ';' comments, '"' quoting,
// backslash escapes and continuation lines, and an unquoted ',' making a list
// (read back joined by ','). Values are UTF-8; keys are case-sensitive.
class IniFile {
  public:
    IniFile() = default;
    static IniFile parse(std::string_view text);
    // A file that does not exist or cannot be read has no values.
    static IniFile read(const std::filesystem::path& file);

    // "section/key"; a single value comes trimmed of surrounding white space.
    std::optional<std::string> value(std::string_view key) const;

  private:
    std::map<std::string, std::string, std::less<>> values_;
};

// Writes file as one section holding one key, replacing it whole through a
// file beside it. Returns false when that fails.
bool writeIniValue(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, std::string_view value);

}  // namespace ratedesk
