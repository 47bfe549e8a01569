/*
 * Writes doubles and cell values as text. The standard library supplies the shortest digits and
 * the exponent in scientific form, and numberText lays them out again in fixed or scientific
 * notation. The other functions build on it, so a number reads the same wherever it is shown,
 * apart from the ".0" that the plain variants drop.
 */
#include "workbook/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace ratedesk::workbook {

// Same rule as the common "repr" of a double: shortest round-trip digits,
// fixed notation for decimal exponents from -4 to 15, scientific otherwise.
std::string numberText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

    char buffer[64];
    // Without a precision argument this gives the shortest digits that read back exactly, at most
    // 17, so the buffer always suffices.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t ePos = sci.find('e');
    std::string_view mantissa = sci.substr(0, ePos);
    const int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());

    std::string text;
    if (mantissa.front() == '-') {
        text.push_back('-');
        mantissa.remove_prefix(1);
    }
    // The digits without sign and point: 150 arrives as 1.5e+02 and leaves "15" with exponent 2.
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits.push_back(c);

    if (exponent >= -4 && exponent < 16) {
        if (exponent < 0) {
            text += "0.";
            // 0.00015 has exponent -4, so three zeros go between the point and "15".
            text.append(static_cast<std::size_t>(-exponent - 1), '0');
            text += digits;
        } else {
            const auto intDigits = static_cast<std::size_t>(exponent) + 1;
            // Too few digits for the integer part are padded: "15" with three integer digits
            // becomes "150.0". Otherwise the point falls inside, as "125" with two gives "12.5".
            if (digits.size() <= intDigits) {
                text += digits;
                text.append(intDigits - digits.size(), '0');
                text += ".0";
            } else {
                text += digits.substr(0, intDigits);
                text += '.';
                text += digits.substr(intDigits);
            }
        }
        return text;
    }
    text += digits.substr(0, 1);
    if (digits.size() > 1) {
        text += '.';
        text += digits.substr(1);
    }
    text += 'e';
    text += exponent < 0 ? '-' : '+';
    const std::string expDigits = std::to_string(std::abs(exponent));
    // The exponent has at least two digits: 1e-05.
    if (expDigits.size() < 2) text += '0';
    text += expDigits;
    return text;
}

std::string valueText(const CellValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return numberText(std::get<double>(value));
}

std::string valueText(const CellView& value) {
    if (const auto* text = std::get_if<std::string_view>(&value)) return std::string(*text);
    return numberText(std::get<double>(value));
}

std::string plainNumberText(double value) {
    std::string text = numberText(value);
    // Only a trailing ".0" goes: negative zero becomes "-0", while 1e+20 has none to lose.
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
}

std::string plainValueText(const CellValue& value) {
    if (const auto* number = std::get_if<double>(&value)) return plainNumberText(*number);
    return std::get<std::string>(value);
}

}  // namespace ratedesk::workbook
