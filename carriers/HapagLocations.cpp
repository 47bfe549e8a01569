#include "carriers/HapagLocations.h"

#include <optional>
#include <string>

#include "template/Whitespace.h"

namespace ratedesk {

namespace {

// The character tests in their order: "(" cuts and trims, the last
// character keeps the whole place untrimmed, "," cuts and trims.
std::optional<std::string_view> nameOfPlace(std::string_view place) {
    for (std::size_t i = 0; i < place.size(); ++i) {
        if (place[i] == '(') return trimBlanks(place.substr(0, i));
        if (i + 1 == place.size()) return place;
        if (place[i] == ',') return trimBlanks(place.substr(0, i));
    }
    return std::nullopt;  // an empty place
}

// Every ";" closes a place, even an empty one; the text after the last ";"
// is a place only when it is not empty.
std::vector<std::string_view> places(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    for (std::size_t semicolon; (semicolon = text.find(';', start)) != std::string_view::npos;
         start = semicolon + 1)
        result.push_back(text.substr(start, semicolon - start));
    if (start < text.size()) result.push_back(text.substr(start));
    return result;
}

}  // namespace

PortsOfLoading locationOut(const PortCodeTable& table, std::string_view locations) {
    PortsOfLoading ports;
    for (const std::string_view place : places(locations)) {
        const auto name = nameOfPlace(place);
        if (!name) continue;
        if (auto code = table.lookup(*name)) {
            ports.out.push_back(std::move(*code));
            ports.errors.push_back(false);
        } else {
            ports.out.emplace_back(std::string(*name));
            ports.errors.push_back(true);
        }
    }
    return ports;
}

}  // namespace ratedesk
