/*
 * Picks the Via word with one forward scan that keeps the latest word met, and replaces port codes
 * by a linear search of the code table.
 */
#include "carriers/HyundaiLocations.h"

#include <cstddef>
#include <string>
#include <variant>

#include "template/Whitespace.h"

namespace ratedesk::hyundai {

std::string_view lastWord(std::string_view text) {
    std::string_view word;
    std::size_t i = 0;
    while (i < text.size()) {
        if (const std::size_t space = whitespaceLength(text, i)) {
            i += space;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && whitespaceLength(text, i) == 0) ++i;
        word = text.substr(start, i - start);
    }
    return word;
}

workbook::CellValue originOf(const workbook::CellValue& port) {
    // Only text can match, and only exactly: "CNSHA" becomes "CNSGH", while "cnsha" or a number
    // comes back unchanged.
    if (const auto* code = std::get_if<std::string>(&port))
        for (const auto& [sheetCode, cargoWiseCode] : kHyundaiLocationCodes)
            if (*code == sheetCode) return std::string(cargoWiseCode);
    return port;
}

}  // namespace ratedesk::hyundai
