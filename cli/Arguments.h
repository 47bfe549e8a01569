#pragma once

#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/jobs/ToolTable.h"

namespace ratedesk::cli {

// Something typed wrong on the command line; main prints it with the usage
// text and exits 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A command's arguments split into options and the rest. Options may come
// anywhere; after "--" everything is positional.
struct Arguments {
    std::vector<std::string_view> positional;
    // A flag maps to "".
    std::map<std::string, std::string, std::less<>> options;

    bool has(std::string_view name) const { return options.contains(name); }
    std::optional<std::string_view> value(std::string_view name) const;
};

// Throws UsageError for an unknown option, one given twice, or one whose
// value is missing.
Arguments parseArguments(std::span<const std::string_view> args, std::span<const ToolOption> known);

// Throws UsageError unless exactly the named positional arguments were given:
// "compare needs OLD NEW" when some are missing, "extra argument c.xls
// (compare takes OLD NEW)" for one too many. command is what the user typed
// before them ("convert hyundai").
void requirePositional(const Arguments& parsed, std::span<const std::string_view> names,
                       std::string_view command);

// Throws UsageError when more than one of the options was given.
void requireAtMostOne(const Arguments& parsed, std::span<const std::string_view> names);

// Throws UsageError when anything at all was given ("--help x").
void requireNothingAfter(std::string_view command, std::span<const std::string_view> args);

}  // namespace ratedesk::cli
