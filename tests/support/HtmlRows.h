#pragma once

// What the tests read back from the report pages' text.

#include <cstddef>
#include <string>
#include <vector>

namespace ratedesk::test {

inline std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The "#" of each table row, top to bottom, through every piece of the table.
inline std::vector<std::string> rowNumbers(const std::string& html) {
    std::vector<std::string> numbers;
    const std::string marker = "<tr><td class=\"num\" data-value=\"";
    for (auto at = html.find(marker); at != std::string::npos; at = html.find(marker, at + 1)) {
        const auto start = at + marker.size();
        numbers.push_back(html.substr(start, html.find('"', start) - start));
    }
    return numbers;
}

}  // namespace ratedesk::test
