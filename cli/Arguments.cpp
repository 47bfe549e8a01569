/*
 * Splits a command's words into options and positional arguments by the command's own table of
 * known options, then checks that the result suits the command. parseArguments comes first;
 * requirePositional and requireAtMostOne read what it returned, while requireNothingAfter takes
 * raw words. What does not fit is thrown as a UsageError. Positional arguments remain views into
 * the caller's words, which must therefore outlive the Arguments; option names and values are
 * copied.
 */
#include "cli/Arguments.h"

namespace ratedesk::cli {

namespace {

std::string joined(std::span<const std::string_view> words, std::string_view between) {
    std::string text;
    for (const std::string_view word : words) {
        if (!text.empty()) text += between;
        text += word;
    }
    return text;
}

}  // namespace

// The view points into options, so it holds only while this Arguments lives. nullopt means the
// option was not given; a flag that was given yields an empty view instead.
std::optional<std::string_view> Arguments::value(std::string_view name) const {
    const auto found = options.find(name);
    if (found == options.end()) return std::nullopt;
    return found->second;
}

Arguments parseArguments(std::span<const std::string_view> args,
                         std::span<const ToolOption> known) {
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || !arg.starts_with("--")) {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const ToolOption* option = nullptr;
        for (const ToolOption& o : known)
            if (o.name == arg) option = &o;
        if (option == nullptr) throw UsageError("unknown option " + std::string(arg));
        // Needed before the emplace below, which would silently keep the first value of a repeated
        // option.
        if (parsed.has(arg)) throw UsageError(std::string(arg) + " given twice");
        std::string value;
        if (!option->valueName.empty()) {
            if (i + 1 >= args.size())
                throw UsageError(std::string(arg) + " needs " + std::string(option->valueName));
            // The next word is the value even when it begins with "--". Advancing i here keeps the
            // loop from reading that word again as an argument of its own.
            value = args[++i];
        }
        parsed.options.emplace(arg, std::move(value));
    }
    return parsed;
}

void requirePositional(const Arguments& parsed, std::span<const std::string_view> names,
                       std::string_view command) {
    const std::size_t given = parsed.positional.size();
    if (given < names.size())
        throw UsageError(std::string(command) + " needs " + joined(names, " "));
    if (given > names.size())
        throw UsageError("extra argument " + std::string(parsed.positional[names.size()]) + " (" +
                         std::string(command) +
                         (names.empty() ? " takes no files" : " takes " + joined(names, " ")) +
                         ")");
}

void requireAtMostOne(const Arguments& parsed, std::span<const std::string_view> names) {
    std::vector<std::string_view> given;
    for (const std::string_view name : names)
        if (parsed.has(name)) given.push_back(name);
    if (given.size() > 1) throw UsageError("give " + joined(given, " or ") + ", not both");
}

void requireNothingAfter(std::string_view command, std::span<const std::string_view> args) {
    if (!args.empty())
        throw UsageError("extra argument " + std::string(args.front()) + " (" +
                         std::string(command) + " takes none)");
}

}  // namespace ratedesk::cli
