#pragma once

// Builds BIFF records and minimal compound files byte by byte, so a test can
// show one fault exactly.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ratedesk::workbook::xls::test {

inline std::string u8(std::uint8_t v) { return std::string(1, static_cast<char>(v)); }
inline std::string u16(std::uint16_t v) { return u8(v & 0xFF) + u8(v >> 8); }
inline std::string u32(std::uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }
inline std::string f64(double v) {
    std::string out(8, '\0');
    std::memcpy(out.data(), &v, 8);
    return out;
}

inline std::string record(std::uint16_t id, std::string_view data) {
    return u16(id) + u16(static_cast<std::uint16_t>(data.size())) + std::string(data);
}

// row, column, XF index: the head of every BIFF5/BIFF8 cell record.
inline std::string cell(std::uint16_t row, std::uint16_t col) {
    return u16(row) + u16(col) + u16(15);
}

// BIFF8 XLUnicodeString with a 16-bit (or 8-bit) character count, compressed.
inline std::string unicodeString(std::string_view latin1, bool shortLength = false) {
    const auto n = static_cast<std::uint16_t>(latin1.size());
    return (shortLength ? u8(static_cast<std::uint8_t>(n)) : u16(n)) + u8(0) + std::string(latin1);
}

inline std::string bof(std::uint16_t substream, std::uint16_t version = 0x0600) {
    return record(0x0809, u16(version) + u16(substream) + u32(0) + u32(0) + u32(0));
}
inline std::string eof() { return record(0x000A, ""); }

// A workbook stream: globals (BOF, the given records, one BOUNDSHEET per
// sheet, EOF), then each sheet's BOF, records and EOF.
class WorkbookStream {
  public:
    explicit WorkbookStream(std::uint16_t version = 0x0600) : version_(version) {}

    WorkbookStream& global(std::string records) {
        globals_ += records;
        return *this;
    }
    WorkbookStream& sheet(std::string name, std::string records, std::uint8_t type = 0) {
        sheets_.push_back({std::move(name), std::move(records), type});
        return *this;
    }

    // offsetShift moves every BOUNDSHEET offset, for faulty-offset tests.
    std::string bytes(std::uint32_t offsetShift = 0) const {
        std::size_t boundSheetsSize = 0;
        for (const Sheet& s : sheets_) boundSheetsSize += 4 + 6 + nameBytes(s.name).size();
        std::string head = bof(0x0005, version_) + globals_;
        std::size_t offset = head.size() + boundSheetsSize + 4;
        std::string body;
        for (const Sheet& s : sheets_) {
            head += record(0x0085, u32(static_cast<std::uint32_t>(offset) + offsetShift) + u8(0) +
                                       u8(s.type) + nameBytes(s.name));
            const std::string sub = bof(0x0010, version_) + s.records + eof();
            offset += sub.size();
            body += sub;
        }
        return head + eof() + body;
    }

  private:
    struct Sheet {
        std::string name;
        std::string records;
        std::uint8_t type;
    };
    std::string nameBytes(const std::string& name) const {
        if (version_ == 0x0600) return unicodeString(name, true);
        return u8(static_cast<std::uint8_t>(name.size())) + name;
    }
    std::uint16_t version_;
    std::string globals_;
    std::vector<Sheet> sheets_;
};

// A version-3 compound file holding one stream below the root.
// Layout: sector 0 FAT, sector 1 directory, sector 2 mini FAT, then the
// stream (in the FAT when 4096 bytes or more; otherwise in the mini stream,
// whose container starts at sector 3).
struct CompoundFileImage {
    std::string bytes;
    static constexpr std::size_t kFat = 512;         // FAT entry i at kFat + 4 * i
    static constexpr std::size_t kDirectory = 1024;  // entry i at kDirectory + 128 * i
    static constexpr std::size_t kMiniFat = 1536;    // mini FAT entry i at kMiniFat + 4 * i
    static constexpr std::uint32_t kFirstDataSector = 3;

    void put32(std::size_t offset, std::uint32_t v) {
        const std::string b = u32(v);
        bytes.replace(offset, 4, b);
    }
};

inline std::string directoryEntry(std::u16string_view name, std::uint8_t type, std::uint32_t child,
                                  std::uint32_t start, std::uint32_t size) {
    std::string e(128, '\0');
    for (std::size_t i = 0; i < name.size(); ++i) e.replace(2 * i, 2, u16(name[i]));
    e.replace(64, 2, u16(static_cast<std::uint16_t>(2 * (name.size() + 1))));
    e[66] = static_cast<char>(type);
    e[67] = 1;  // black
    e.replace(68, 4, u32(0xFFFFFFFF));
    e.replace(72, 4, u32(0xFFFFFFFF));
    e.replace(76, 4, u32(child));
    e.replace(116, 4, u32(start));
    e.replace(120, 4, u32(size));
    return e;
}

inline CompoundFileImage compoundFile(std::string stream, std::u16string_view name = u"Workbook") {
    constexpr std::uint32_t kEnd = 0xFFFFFFFE;
    const bool mini = stream.size() < 4096;
    const std::size_t dataSectors = (stream.size() + 511) / 512;
    std::string header(512, '\0');
    header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    header.replace(0x18, 2, u16(0x3E));
    header.replace(0x1A, 2, u16(3));
    header.replace(0x1C, 2, u16(0xFFFE));
    header.replace(0x1E, 2, u16(9));
    header.replace(0x20, 2, u16(6));
    header.replace(0x2C, 4, u32(1));  // one FAT sector
    header.replace(0x30, 4, u32(1));  // directory at sector 1
    header.replace(0x38, 4, u32(4096));
    header.replace(0x3C, 4, u32(2));  // mini FAT at sector 2
    header.replace(0x40, 4, u32(1));
    header.replace(0x44, 4, u32(kEnd));  // no DIFAT sectors
    for (std::size_t i = 0; i < 109; ++i) header.replace(0x4C + 4 * i, 4, u32(0xFFFFFFFF));
    header.replace(0x4C, 4, u32(0));

    std::string fat;
    fat += u32(0xFFFFFFFD) + u32(kEnd) + u32(kEnd);
    for (std::size_t i = 0; i < dataSectors; ++i)
        fat += u32(i + 1 == dataSectors ? kEnd : static_cast<std::uint32_t>(3 + i + 1));
    fat.resize(512, '\xFF');

    std::string miniFat;
    const std::size_t miniSectors = mini ? (stream.size() + 63) / 64 : 0;
    for (std::size_t i = 0; i < miniSectors; ++i)
        miniFat += u32(i + 1 == miniSectors ? kEnd : static_cast<std::uint32_t>(i + 1));
    miniFat.resize(512, '\xFF');

    const auto size = static_cast<std::uint32_t>(stream.size());
    std::string directory =
        directoryEntry(u"Root Entry", 5, 1, mini ? 3 : kEnd,
                       mini ? static_cast<std::uint32_t>(miniSectors * 64) : 0) +
        directoryEntry(name, 2, 0xFFFFFFFF, mini ? 0 : 3, size);
    directory.resize(512, '\0');

    stream.resize(dataSectors * 512, '\0');
    return {header + fat + directory + miniFat + stream};
}

}  // namespace ratedesk::workbook::xls::test
