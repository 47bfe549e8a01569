#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace ratedesk::workbook {

// What a source cell reads as: text (possibly empty) or a number. Dates are
// serial day numbers, booleans are 1 and 0, error cells read as the text
// Excel shows ("#N/A", ...).
using CellValue = std::variant<std::string, double>;

// The same, without owning the text; valid while its workbook lives.
using CellView = std::variant<std::string_view, double>;

inline bool isText(const CellValue& v) { return std::holds_alternative<std::string>(v); }
inline bool isNumber(const CellValue& v) { return std::holds_alternative<double>(v); }

// True for empty text only; a number (even 0) is never empty.
inline bool isEmpty(const CellValue& v) {
    const auto* text = std::get_if<std::string>(&v);
    return text != nullptr && text->empty();
}

inline bool isEmpty(const CellView& v) {
    const auto* text = std::get_if<std::string_view>(&v);
    return text != nullptr && text->empty();
}

inline CellValue toValue(const CellView& v) {
    if (const auto* text = std::get_if<std::string_view>(&v)) return std::string(*text);
    return std::get<double>(v);
}

}  // namespace ratedesk::workbook
