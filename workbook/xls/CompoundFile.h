#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/LargeBuffer.h"

namespace ratedesk::workbook::xls {

// A stream gathered from scattered sectors; large, so on large pages.
using StreamBytes = std::basic_string<char, std::char_traits<char>, LargeAllocator<char>>;

// A read-only view of an OLE2 compound file (CFB). Every sector chain is
// checked against the file: chains that loop, leave the file or run short
// throw DamagedWorkbook; nothing is allocated from a size the file cannot back.
class CompoundFile {
  public:
    struct Entry {
        std::string name;       // UTF-8
        std::uint8_t type = 0;  // 1 storage, 2 stream, 5 root
        std::uint32_t left = 0, right = 0, child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    static bool hasSignature(std::string_view bytes);
    // Checks the signature and the 512-byte header alone (bytes may be just
    // the start of the file) and returns the sector shift. Throws
    // NotAWorkbook or DamagedWorkbook.
    static unsigned checkHeader(std::string_view bytes);
    // Holds the header's sector counts and first sectors to a file of
    // fileSize bytes before any sector is read, and returns how many of its
    // bytes can hold sectors the FAT addresses (fileSize, or less for a file
    // longer than its FAT covers: the rest need not be read). Throws
    // DamagedWorkbook when the header claims more than the file can hold.
    static std::uint64_t checkSizes(std::string_view header, std::uint64_t fileSize);

    // Throws DamagedWorkbook when the header, FAT or directory is unusable.
    explicit CompoundFile(std::string_view bytes);

    // The entries directly below the root storage (found without recursion),
    // in directory order.
    const std::vector<std::uint32_t>& rootChildren() const { return rootChildren_; }
    const Entry& entry(std::uint32_t index) const { return entries_.at(index); }

    // Index of the first stream directly below the root whose name matches
    // (ASCII case-insensitive).
    std::optional<std::uint32_t> findRootStream(std::string_view name) const;

    // The whole stream. When its sectors lie in one run (the usual case) it is
    // a view into the file's bytes; otherwise it is assembled once into
    // storage. Throws DamagedWorkbook.
    std::string_view readStream(std::uint32_t index, StreamBytes& storage);

  private:
    // Follows a chain for at most maxLength links, refusing loops and links
    // outside the table.
    std::vector<std::uint32_t> chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                     std::size_t maxLength, std::string_view what) const;
    enum class Owner : std::uint8_t { None, Fat, Difat, Directory, MiniFat, MiniStream, Stream };
    // Marks a sector as part of one structure; a sector claimed by two
    // structures means the file is damaged (its contents are ambiguous).
    void claim(std::uint32_t sector, Owner owner);
    std::string_view readChain(std::uint32_t start, std::uint64_t size, std::string_view what,
                               Owner owner, StreamBytes& storage);
    std::span<const char> sector(std::uint32_t id) const;
    void readFat();
    void readDirectory();
    void readMiniStream();
    void findRootChildren();

    std::string_view bytes_;
    unsigned sectorShift_ = 9;
    std::size_t sectorSize_ = 512;
    std::uint32_t sectorCount_ = 0;  // sectors the file holds, a partial last one included
    std::uint32_t firstDirectorySector_ = 0;
    std::uint32_t firstMiniFatSector_ = 0;
    std::uint32_t miniFatSectorCount_ = 0;
    bool version3_ = true;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::string miniStream_;
    bool miniStreamRead_ = false;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> rootChildren_;
    std::vector<Owner> owners_;  // one per sector of the file
};

}  // namespace ratedesk::workbook::xls
