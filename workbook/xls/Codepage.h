#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ratedesk::workbook::xls {

// Turns UTF-16LE code units into UTF-8. A surrogate pair may arrive split
// across two calls (BIFF8 splits strings at record boundaries); a lone
// surrogate becomes U+FFFD so the result is always valid UTF-8.
class Utf16Decoder {
  public:
    void put(char16_t unit, std::string& out);
    void finish(std::string& out);

  private:
    char16_t pendingHigh_ = 0;
};

// 8-bit text of BIFF2-BIFF7 records, in the workbook's CODEPAGE.
class Codepage {
  public:
    // Unknown and multi-byte code pages fall back to Windows-1252, which keeps
    // ASCII intact and still yields valid UTF-8.
    static Codepage fromId(std::uint16_t id);
    static Codepage latin1() { return Codepage(nullptr); }

    void append(std::string& out, std::span<const std::uint8_t> bytes) const;

  private:
    explicit Codepage(const char16_t* upperHalf) : upperHalf_(upperHalf) {}
    const char16_t* upperHalf_;  // 128 entries for 0x80-0xFF; null means ISO 8859-1
};

}  // namespace ratedesk::workbook::xls
