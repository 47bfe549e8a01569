/*
 * Splits the text of an MSC ports or sizes cell into values, swaps port names for codes, and
 * prepares a resolved port for writing. No state is kept between calls: a name without a code
 * carries its mark inside the string, so getPortCode's result must reach portCell unaltered for
 * the mark to be recognised there.
 */
#include "carriers/MscLocations.h"

#include <variant>

#include "template/Whitespace.h"
#include "workbook/NumberText.h"

namespace ratedesk {

namespace {

// Leaves out the marker's leading blank, so removing this word keeps that blank behind the name.
constexpr std::string_view kMarkerWord = kNoCodeMarker.substr(1);  // "(NO CODE)"

}  // namespace

std::vector<std::string> valueSeparator(std::string_view column_data) {
    const std::size_t firstComma = column_data.find(',');
    // A leading comma also switches splitting off: ",A,B" stays one value with its commas.
    if (firstComma == std::string_view::npos || firstComma == 0)
        return {std::string(trimBlanks(column_data))};

    std::vector<std::string> values;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = column_data.find(',', start);
        const std::string_view part = column_data.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // A doubled or trailing comma must not make a row with an empty port
        // or size; a part that begins with "(" still gives its empty value.
        if (!trimBlanks(part).empty())
            values.emplace_back(trimBlanks(part.substr(0, part.find('('))));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return values;
}

std::vector<std::string> getPortCode(const PortCodeTable& table,
                                     std::span<const std::string> cell_location) {
    std::vector<std::string> resolved;
    resolved.reserve(cell_location.size());
    for (const std::string& name : cell_location) {
        const auto code = table.lookup(name);
        if (!code) {
            resolved.push_back(name + std::string(kNoCodeMarker));
        } else if (const auto* text = std::get_if<std::string>(&*code)) {
            resolved.push_back(*text);
        } else {
            throw NumericPortCodeError("port_codes.xlsx gives the number " +
                                       workbook::numberText(std::get<double>(*code)) +
                                       " as the code of \"" + name +
                                       "\"; expected the code as text");
        }
    }
    return resolved;
}

PortCell portCell(std::string_view resolvedPort) {
    const std::size_t at = resolvedPort.find(kMarkerWord);
    // A marker at position 0 has no name before it and is kept as plain text. An empty name that
    // got the marker holds it at position 1, so it comes out as a single blank, marked.
    if (at == std::string_view::npos || at == 0) return {std::string(resolvedPort), false};
    std::string text;
    for (std::size_t from = 0;;) {
        const std::size_t next = resolvedPort.find(kMarkerWord, from);
        text += resolvedPort.substr(from, next - from);
        if (next == std::string_view::npos) break;
        from = next + kMarkerWord.size();
    }
    return {text, true};
}

}  // namespace ratedesk
