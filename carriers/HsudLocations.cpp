/*
 * Turns one location text into port codes in two steps: the text is cut into trimmed names, then
 * each is looked up in order until one misses. The names are views into the caller's text, so that
 * text must outlive the lookups.
 */
#include "carriers/HsudLocations.h"

#include <string>

#include "template/Whitespace.h"

namespace ratedesk {

namespace {

// "CN: Shanghai, Ningbo (" gives "Shanghai" and "Ningbo"; "Shanghai, Ningbo" gives just
// "Shanghai", as nothing closes the second name.
std::vector<std::string_view> locationNames(std::string_view location) {
    std::vector<std::string_view> names;
    std::size_t nameStart = 0;
    for (std::size_t i = 0; i < location.size(); ++i) {
        const char c = location[i];
        const auto current = [&] { return location.substr(nameStart, i - nameStart); };
        if (c == '(') {
            names.push_back(trimWhitespace(current()));
            return names;
        }
        if (c == ':') {
            nameStart = i + 1;
        } else if (c == ',') {
            names.push_back(trimWhitespace(current()));
            nameStart = i + 1;
        }
    }
    return names;  // the name still open is dropped
}

}  // namespace

LocationResult destinationMap(const PortCodeTable& table, std::string_view location) {
    LocationResult result;
    for (const std::string_view name : locationNames(location)) {
        auto code = table.lookup(name);
        if (!code) {
            result.entries.emplace_back(std::string(location));
            result.failed = true;
            return result;
        }
        result.entries.push_back(std::move(*code));
    }
    return result;
}

}  // namespace ratedesk
