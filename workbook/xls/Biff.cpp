/*
 * Decodes the low-level values of BIFF records: RK numbers, error codes, and strings in their
 * 8-bit and 16-bit forms, which come out as UTF-8. Strings that must lie within one record go
 * through readUnicodeString or readByteString, which return the offset after the string. Data that
 * may spill into CONTINUE records goes through ContinuedReader, which gathers the segments first
 * and then reads across their borders. Input that ends too early throws DamagedWorkbook.
 */
#include "workbook/xls/Biff.h"

#include <algorithm>
#include <bit>

#include "workbook/TextCodes.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook::xls {

namespace {

[[noreturn]] void stringCutShort() {
    throw DamagedWorkbook("a string runs past the end of its record");
}

// An 8-bit character is its own code point, so 0xE9 becomes U+00E9 and takes two bytes in UTF-8.
void appendLatin1(std::string& out, const std::uint8_t* p, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (p[i] < 0x80)
            out.push_back(static_cast<char>(p[i]));
        else
            appendUtf8(out, p[i]);
    }
}

// Does not finish the decoder, because a surrogate pair may continue in the next segment. The
// caller calls finish after the last part.
void appendUtf16(std::string& out, const std::uint8_t* p, std::size_t count,
                 Utf16Decoder& decoder) {
    for (std::size_t i = 0; i < count; ++i)
        decoder.put(static_cast<char16_t>(le16(p + 2 * i)), out);
}

}  // namespace

std::string recordIdText(std::uint16_t id) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x0000";
    // Fills in from the right, lowest four bits first: for 0x00FD, 'D' goes to index 5 and 'F' to
    // index 4.
    for (int i = 0; i < 4; ++i) text[5 - i] = kDigits[(id >> (4 * i)) & 0xF];
    return text;
}

// Bit 1 marks an integer and bit 0 a division by 100. 0xC0E7 has both set: shifted right by two it
// is 12345, so the result is 123.45. 0x3FF00000 has neither and is the upper half of the double
// 1.0.
double decodeRk(std::uint32_t rk) {
    double value;
    if (rk & 0x2) {
        // Made signed before the shift, so that negative integers keep their sign.
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        value = std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
    }
    return (rk & 0x1) ? value / 100.0 : value;
}

const char* errorText(std::uint8_t code) {
    switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        case 0x2A:
            return "#N/A";
        default:
            return nullptr;
    }
}

void RecordReader::runsPastTheEnd(std::uint16_t id, std::size_t offset) {
    throw DamagedWorkbook("record " + recordIdText(id) + " at offset " + std::to_string(offset) +
                          " runs past the end of the workbook stream");
}

ContinuedReader::ContinuedReader(Bytes first, RecordReader& records) {
    segments_.push_back(first);
    remaining_ = first.size();
    Record next;
    // Peeks before taking, so the first record that is not a CONTINUE stays in the reader for the
    // caller.
    while (records.peek(next) && next.id == record::kContinue) {
        records.next(next);
        segments_.push_back(next.data);
        remaining_ += next.data.size();
    }
}

void ContinuedReader::cutShort() const {
    throw DamagedWorkbook("a record and its CONTINUE records end inside a string");
}

bool ContinuedReader::advance() {
    // A loop, because a CONTINUE record may be empty. The position moves on only when more bytes
    // are asked for, so after a segment's last byte pos_ stays at its end, and chars relies on
    // that to notice the border.
    while (pos_ >= segments_[segment_].size()) {
        if (segment_ + 1 >= segments_.size()) return false;
        ++segment_;
        pos_ = 0;
    }
    return true;
}

// May step into the next segment. Ask before a string's header, not between the header and chars,
// which would then take the option byte for a character.
bool ContinuedReader::atEnd() { return !advance(); }

std::uint8_t ContinuedReader::u8() {
    if (!advance()) cutShort();
    --remaining_;
    return segments_[segment_][pos_++];
}

std::uint16_t ContinuedReader::u16() {
    const std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | (u8() << 8));
}

std::uint32_t ContinuedReader::u32() {
    const std::uint32_t lo = u16();
    return lo | (static_cast<std::uint32_t>(u16()) << 16);
}

void ContinuedReader::skip(std::size_t count) {
    // With this check passed, advance cannot fail in the loop, so its result is not looked at.
    if (count > remaining_) cutShort();
    while (count > 0) {
        advance();
        const std::size_t take = std::min(count, segments_[segment_].size() - pos_);
        pos_ += take;
        remaining_ -= take;
        count -= take;
    }
}

void ContinuedReader::chars(std::size_t count, bool highByte, std::string& out) {
    // One decoder for all segments, so that a surrogate pair split by a border is still joined.
    Utf16Decoder decoder;
    while (count > 0) {
        if (pos_ >= segments_[segment_].size()) {
            if (!advance()) cutShort();
            // A CONTINUE that starts inside the characters (or right before
            // them) begins with its own option byte.
            highByte = (segments_[segment_][pos_++] & 0x1) != 0;
            --remaining_;
            continue;
        }
        const Bytes seg = segments_[segment_];
        const std::size_t width = highByte ? 2 : 1;
        // With 10 characters of 16 bits to read and 6 bytes left, this takes 3. The other 7 follow
        // after the next option byte and may be 8-bit.
        const std::size_t take = std::min(count, (seg.size() - pos_) / width);
        if (take == 0) cutShort();  // a character split between two records
        if (highByte)
            appendUtf16(out, seg.data() + pos_, take, decoder);
        else
            appendLatin1(out, seg.data() + pos_, take);
        pos_ += take * width;
        remaining_ -= take * width;
        count -= take;
    }
    decoder.finish(out);
}

// Appends to out without clearing it. Three 8-bit characters with a 2-byte length at offset 6 take
// 2 + 1 + 3 bytes, so 12 is returned.
std::size_t readUnicodeString(Bytes data, std::size_t offset, std::size_t lengthBytes,
                              std::string& out) {
    if (offset + lengthBytes + 1 > data.size()) stringCutShort();
    const std::size_t count = lengthBytes == 1 ? data[offset] : le16(data.data() + offset);
    offset += lengthBytes;
    const std::uint8_t flags = data[offset++];
    std::size_t runs = 0;
    std::size_t extra = 0;
    // The two optional counts stand before the characters, runs first, so both must be read to
    // find where the text starts.
    if (flags & 0x8) {
        if (offset + 2 > data.size()) stringCutShort();
        runs = le16(data.data() + offset);
        offset += 2;
    }
    if (flags & 0x4) {
        if (offset + 4 > data.size()) stringCutShort();
        extra = le32(data.data() + offset);
        offset += 4;
    }
    const std::size_t width = (flags & 0x1) ? 2 : 1;
    // The checks above keep offset within data, so the subtraction cannot wrap.
    if (count * width > data.size() - offset) stringCutShort();
    if (width == 2) {
        Utf16Decoder decoder;
        appendUtf16(out, data.data() + offset, count, decoder);
        decoder.finish(out);
    } else {
        appendLatin1(out, data.data() + offset, count);
    }
    offset += count * width;
    // Trailing runs and phonetic data may be missing in LABEL records written
    // by other programs; only the characters matter.
    return std::min(data.size(), offset + runs * 4 + extra);
}

std::size_t readByteString(Bytes data, std::size_t offset, std::size_t lengthBytes,
                           const Codepage& codepage, std::string& out) {
    if (offset + lengthBytes > data.size()) stringCutShort();
    // The length counts bytes, not characters.
    const std::size_t count = lengthBytes == 1 ? data[offset] : le16(data.data() + offset);
    offset += lengthBytes;
    if (count > data.size() - offset) stringCutShort();
    codepage.append(out, data.subspan(offset, count));
    return offset + count;
}

}  // namespace ratedesk::workbook::xls
