/*
 * Turns results and error causes into single lines: JSON for stdout, escaped text for stderr.
 */
#include "cli/Output.h"

#include <iostream>

namespace ratedesk::cli {

void printJsonLine(const nlohmann::json& value) {
    // Indent -1 selects the compact form, and JSON escapes line breaks inside strings, so each
    // value fills exactly one line.
    std::cout << value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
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
