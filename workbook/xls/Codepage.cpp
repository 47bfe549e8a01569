/*
 * Decodes workbook text to UTF-8. UTF-16 units pass through a decoder that holds a high surrogate
 * until the next unit or finish, while 8-bit text goes through a 128-entry table chosen once by
 * code page id.
 */
#include "workbook/xls/Codepage.h"

#include <array>

#include "workbook/TextCodes.h"

namespace ratedesk::workbook::xls {

namespace {

struct CodepageTable {
    std::uint16_t id;
    std::array<char16_t, 128> upperHalf;
};

constexpr CodepageTable kTables[] = {
#include "workbook/xls/CodepageTables.inc"
};

const char16_t* findTable(std::uint16_t id) {
    for (const CodepageTable& table : kTables)
        if (table.id == id) return table.upperHalf.data();
    return nullptr;
}

}  // namespace

void Utf16Decoder::put(char16_t unit, std::string& out) {
    // A held high surrogate is settled before the new unit: either the two form one character, or
    // U+FFFD replaces the held one and the new unit is then handled by itself below.
    if (pendingHigh_ != 0) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // For 0xD83D then 0xDE00 this gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(pendingHigh_) - 0xD800) << 10) +
                                (static_cast<char32_t>(unit) - 0xDC00));
            pendingHigh_ = 0;
            return;
        }
        appendUtf8(out, 0xFFFD);
        pendingHigh_ = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
        pendingHigh_ = unit;
    else if (unit >= 0xDC00 && unit <= 0xDFFF)
        appendUtf8(out, 0xFFFD);
    else
        appendUtf8(out, unit);
}

void Utf16Decoder::finish(std::string& out) {
    // Without this step a high surrogate at the very end of the text would vanish.
    if (pendingHigh_ != 0) appendUtf8(out, 0xFFFD);
    pendingHigh_ = 0;
}

Codepage Codepage::fromId(std::uint16_t id) {
    switch (id) {
        case 32768:
            return Codepage(findTable(10000));  // Mac Roman, as Excel 5 for Mac writes it
        case 32769:
            return Codepage(findTable(1252));  // Excel's own alias for Windows-1252
        case 28591:
            return latin1();
        default:
            break;
    }
    if (const char16_t* table = findTable(id)) return Codepage(table);
    return Codepage(findTable(1252));
}

void Codepage::append(std::string& out, std::span<const std::uint8_t> bytes) const {
    for (const std::uint8_t b : bytes) {
        if (b < 0x80)
            out.push_back(static_cast<char>(b));
        else
            appendUtf8(out, upperHalf_ != nullptr ? upperHalf_[b - 0x80] : char32_t{b});
    }
}

}  // namespace ratedesk::workbook::xls
