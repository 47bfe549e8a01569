/*
 * Turns a cell's value into a phrase for error messages, telling numbers, empty text and other
 * text apart.
 */
#include "template/CellDescription.h"

#include "workbook/NumberText.h"

namespace ratedesk {

std::string describeCell(const workbook::CellView& value) {
    if (const auto* number = std::get_if<double>(&value))
        return "the number " + workbook::numberText(*number);
    const auto text = std::get<std::string_view>(value);
    if (text.empty()) return "an empty cell";
    return "the text \"" + std::string(text) + "\"";
}

}  // namespace ratedesk
