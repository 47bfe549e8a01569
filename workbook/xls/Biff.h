#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "workbook/xls/Codepage.h"

namespace ratedesk::workbook::xls {

using Bytes = std::span<const std::uint8_t>;

inline std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline double leDouble(const std::uint8_t* p) {
    const std::uint64_t bits = le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// "0x00FD": a record's id as the damage reports say it.
std::string recordIdText(std::uint16_t id);

// The number an RK value encodes: a 30-bit integer or the top 30 bits of a
// double, optionally divided by 100.
double decodeRk(std::uint32_t rk);

// "#DIV/0!" and the like for a BOOLERR or FORMULA error code; null for an
// unknown code.
const char* errorText(std::uint8_t code);

namespace record {
constexpr std::uint16_t kFormulaBiff2 = 0x0006;  // also BIFF5-BIFF8
constexpr std::uint16_t kIntegerBiff2 = 0x0002;
constexpr std::uint16_t kNumberBiff2 = 0x0003;
constexpr std::uint16_t kLabelBiff2 = 0x0004;
constexpr std::uint16_t kBoolErrBiff2 = 0x0005;
constexpr std::uint16_t kStringBiff2 = 0x0007;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kCodepage = 0x0042;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kMulBlank = 0x00BE;
constexpr std::uint16_t kRString = 0x00D6;
constexpr std::uint16_t kMergedCells = 0x00E5;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kBlank = 0x0201;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kFormulaBiff3 = 0x0206;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kArray = 0x0221;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kTable = 0x0236;
constexpr std::uint16_t kFormulaBiff4 = 0x0406;
constexpr std::uint16_t kShrFmla = 0x04BC;
constexpr std::uint16_t kBofBiff2 = 0x0009;
constexpr std::uint16_t kBofBiff3 = 0x0209;
constexpr std::uint16_t kBofBiff4 = 0x0409;
constexpr std::uint16_t kBof = 0x0809;
}  // namespace record

inline bool isBof(std::uint16_t id) {
    return id == record::kBof || id == record::kBofBiff4 || id == record::kBofBiff3 ||
           id == record::kBofBiff2;
}

struct Record {
    std::uint16_t id = 0;
    Bytes data;
    std::size_t offset = 0;  // of the record header in the stream
};

// Walks the records of a BIFF stream. A record whose length runs past the end
// of the stream throws DamagedWorkbook; fewer than four bytes left count as
// the end (streams are padded to whole sectors).
class RecordReader {
  public:
    explicit RecordReader(Bytes stream, std::size_t offset = 0) : stream_(stream), pos_(offset) {}

    // Inline: this runs once per cell record.
    bool peek(Record& out) const {
        if (pos_ >= stream_.size() || stream_.size() - pos_ < 4) return false;
        const std::uint8_t* p = stream_.data() + pos_;
        const std::uint16_t length = le16(p + 2);
        if (stream_.size() - pos_ - 4 < length) runsPastTheEnd(le16(p), pos_);
        out.id = le16(p);
        out.data = stream_.subspan(pos_ + 4, length);
        out.offset = pos_;
        return true;
    }
    bool next(Record& out) {
        if (!peek(out)) return false;
        pos_ += 4 + out.data.size();
        return true;
    }
    std::size_t offset() const { return pos_; }

  private:
    [[noreturn]] static void runsPastTheEnd(std::uint16_t id, std::size_t offset);

    Bytes stream_;
    std::size_t pos_;
};

// One record's data followed by its CONTINUE records, read as one run of
// bytes, except for string characters: where a CONTINUE starts inside them,
// a fresh option byte says whether the rest is 8-bit or 16-bit.
class ContinuedReader {
  public:
    // Takes the CONTINUE records that follow from the reader.
    ContinuedReader(Bytes first, RecordReader& records);

    bool atEnd();
    std::size_t remaining() const { return remaining_; }
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    void skip(std::size_t count);
    // Appends count characters as UTF-8; the first part is 16-bit when
    // highByte is set.
    void chars(std::size_t count, bool highByte, std::string& out);

  private:
    bool advance();  // to the next non-empty segment; false at the end
    [[noreturn]] void cutShort() const;

    std::vector<Bytes> segments_;
    std::size_t segment_ = 0;
    std::size_t pos_ = 0;
    std::size_t remaining_ = 0;
};

// A BIFF8 XLUnicodeString (rich-text runs and phonetic data skipped) that
// must lie within data. lengthBytes is 1 or 2. Returns the offset past it.
std::size_t readUnicodeString(Bytes data, std::size_t offset, std::size_t lengthBytes,
                              std::string& out);

// An 8-bit string of BIFF2-BIFF7 with a 1- or 2-byte length.
std::size_t readByteString(Bytes data, std::size_t offset, std::size_t lengthBytes,
                           const Codepage& codepage, std::string& out);

}  // namespace ratedesk::workbook::xls
