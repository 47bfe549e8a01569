/*
 * Reads the streams of an OLE compound file held in memory, treating its header, tables and links
 * as possibly damaged. The constructor loads the allocation table (FAT), then the directory, then
 * the list of entries directly under the root. findRootStream turns a name into a directory index,
 * and readStream turns that index into bytes, taking small streams from the mini stream, which is
 * loaded on first need. Sector chains are followed with a check for loops, and owners_ records
 * what each claimed sector is used for, so that two structures cannot use the same one. checkSizes
 * needs only the header and the file's size.
 */
#include "workbook/xls/CompoundFile.h"

#include <algorithm>
#include <cstring>

#include "workbook/TextCodes.h"
#include "workbook/WorkbookError.h"
#include "workbook/xls/Codepage.h"

namespace ratedesk::workbook::xls {

namespace {

constexpr std::string_view kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
// The same value as kFreeSector, but used in the directory's links between entries instead of the
// FAT.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::size_t kMiniSectorSize = 64;
// Fixed by the format; the header's own field is not trusted (some writers
// leave it 0).
constexpr std::uint64_t kMiniStreamCutoff = 4096;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;

// The casts matter where char is signed: a byte of 0x80 or more would otherwise be extended with
// ones and spoil the upper bits.
std::uint16_t le16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                      (static_cast<unsigned char>(p[1]) << 8));
}
std::uint32_t le32(const char* p) {
    return static_cast<std::uint32_t>(le16(p)) | (static_cast<std::uint32_t>(le16(p + 2)) << 16);
}

// Returns the exception instead of throwing it, so that each caller has a visible throw.
DamagedWorkbook damaged(std::string_view what) {
    return DamagedWorkbook("compound file: " + std::string(what));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

}  // namespace

bool CompoundFile::hasSignature(std::string_view bytes) { return bytes.starts_with(kSignature); }

unsigned CompoundFile::checkHeader(std::string_view bytes) {
    // Tested before the length, so a short file of another kind is reported as not a workbook, and
    // one with the signature that ends early as damaged.
    if (!hasSignature(bytes)) throw NotAWorkbook("no compound-file signature");
    if (bytes.size() < kHeaderSize) throw damaged("the file ends inside its header");
    const char* header = bytes.data();
    const std::uint16_t major = le16(header + 0x1A);
    const std::uint16_t shift = le16(header + 0x1E);
    // Version 3 always has 512-byte sectors and version 4 4096-byte ones;
    // the shift field only decides for files that claim neither.
    if (major == 3) return 9;
    if (major == 4) return 12;
    if (shift == 9 || shift == 12) return shift;
    throw damaged("unsupported sector size (shift " + std::to_string(shift) + ")");
}

// Returns how many bytes of the file can matter, so that a caller need not read more. The header's
// counts are compared with the file's size before anything is loaded by them.
std::uint64_t CompoundFile::checkSizes(std::string_view header, std::uint64_t fileSize) {
    const unsigned shift = checkHeader(header);
    const std::uint64_t sectorSize = std::uint64_t{1} << shift;
    if (fileSize <= sectorSize) throw damaged("the file holds no sectors");
    // A last, partly filled sector counts: with 512-byte sectors, 1536 bytes hold 2 sectors after
    // the header and 1537 bytes hold 3.
    const std::uint64_t sectors = (fileSize - 1) / sectorSize;  // after the header's
    const auto beyond = [&](std::string_view what, std::uint64_t claimed) {
        return damaged("the header claims " + std::to_string(claimed) + " " + std::string(what) +
                       ", more than the " + std::to_string(sectors) + " sectors the file holds");
    };
    const std::uint32_t fatSectors = le32(header.data() + 0x2C);
    const std::uint32_t difatSectors = le32(header.data() + 0x48);
    const std::uint32_t miniFatSectors = le32(header.data() + 0x40);
    if (fatSectors > sectors) throw beyond("FAT sectors", fatSectors);
    if (difatSectors > sectors) throw beyond("DIFAT sectors", difatSectors);
    if (miniFatSectors > sectors) throw beyond("mini FAT sectors", miniFatSectors);
    // Counts that fit one by one may be too many together, as 4 + 4 + 4 in a file of 10 sectors.
    // The sum is made in 64 bits so that it cannot wrap.
    if (std::uint64_t{fatSectors} + difatSectors + miniFatSectors > sectors)
        throw beyond("FAT, DIFAT and mini FAT sectors",
                     std::uint64_t{fatSectors} + difatSectors + miniFatSectors);
    const std::uint32_t directory = le32(header.data() + 0x30);
    if (directory >= sectors)
        throw damaged("the directory starts at sector " + std::to_string(directory) +
                      ", beyond the " + std::to_string(sectors) + " sectors the file holds");
    // Sectors past what the FAT can address belong to no stream.
    const std::uint64_t addressable = std::uint64_t{fatSectors} * (sectorSize / 4);
    // One FAT sector of 512 bytes has 128 entries, so with the header's sector at most 129 * 512 =
    // 66048 bytes are of use.
    return std::min(fileSize, (addressable + 1) * sectorSize);
}

CompoundFile::CompoundFile(std::string_view bytes) : bytes_(bytes) {
    sectorShift_ = checkHeader(bytes);
    const char* header = bytes.data();
    version3_ = sectorShift_ == 9;
    sectorSize_ = std::size_t{1} << sectorShift_;
    if (bytes.size() <= sectorSize_) throw damaged("the file holds no sectors");
    // Rounds up, so that a last sector cut short still has an id. The cap keeps ids below the
    // special values such as kEndOfChain.
    sectorCount_ = static_cast<std::uint32_t>(std::min<std::size_t>(
        (bytes.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_, 0xFFFFFFF0u));
    // Has to be sized before readFat, which already claims sectors.
    owners_.assign(sectorCount_, Owner::None);
    firstDirectorySector_ = le32(header + 0x30);
    firstMiniFatSector_ = le32(header + 0x3C);
    miniFatSectorCount_ = le32(header + 0x40);
    // The order is fixed: the directory is found through the FAT, and the root's children through
    // the directory.
    readFat();
    readDirectory();
    findRootChildren();
}

std::span<const char> CompoundFile::sector(std::uint32_t id) const {
    if (id >= sectorCount_)
        throw damaged("sector " + std::to_string(id) + " lies beyond the end of the file");
    // The header takes the place of one sector, so with 512-byte sectors sector 0 starts at byte
    // 512. The file's last sector may come back shorter than sectorSize_, and callers have to
    // allow for that.
    const std::size_t offset = (static_cast<std::size_t>(id) + 1) << sectorShift_;
    const std::size_t length = std::min(sectorSize_, bytes_.size() - offset);
    return {bytes_.data() + offset, length};
}

// Gathers the ids of the FAT's own sectors, up to 109 from the header and the others from the
// DIFAT chain, then joins their contents into fat_, where entry n names the sector that follows
// sector n.
void CompoundFile::readFat() {
    const char* header = bytes_.data();
    // Never more FAT sectors than the file has sectors, whatever the header says.
    const std::size_t wanted = std::min<std::size_t>(le32(header + 0x2C), sectorCount_);
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(std::min<std::size_t>(wanted, 109));
    for (std::size_t i = 0; i < 109; ++i) {
        const std::uint32_t id = le32(header + 0x4C + 4 * i);
        if (fatSectors.size() < wanted && id != kFreeSector && id != kEndOfChain)
            fatSectors.push_back(id);
        else if (id != kFreeSector)
            // Unused slots are free; anything else means the header was overwritten.
            throw damaged("header DIFAT slot " + std::to_string(i) + " holds " +
                          std::to_string(id) + " past the FAT's " +
                          std::to_string(fatSectors.size()) + " sectors");
    }
    std::uint32_t difat = le32(header + 0x44);
    std::vector<bool> seen(sectorCount_, false);
    // The last four bytes of a DIFAT sector link to the next one, which leaves 127 ids in a sector
    // of 512 bytes.
    const std::size_t perSector = sectorSize_ / 4 - 1;
    while (fatSectors.size() < wanted && difat != kEndOfChain && difat != kFreeSector) {
        if (difat >= sectorCount_)
            throw damaged("DIFAT sector " + std::to_string(difat) +
                          " lies beyond the end of the file");
        // claim would not notice this, since it lets the same kind of owner claim a sector again.
        if (seen[difat]) throw damaged("the DIFAT chain loops");
        seen[difat] = true;
        claim(difat, Owner::Difat);
        const auto data = sector(difat);
        // The link to the next sector is at the very end, so a DIFAT sector cut short cannot be
        // followed.
        if (data.size() < sectorSize_) throw damaged("the DIFAT ends past the end of the file");
        for (std::size_t i = 0; i < perSector && fatSectors.size() < wanted; ++i) {
            const std::uint32_t id = le32(data.data() + 4 * i);
            if (id == kFreeSector || id == kEndOfChain) break;
            fatSectors.push_back(id);
        }
        difat = le32(data.data() + 4 * perSector);
    }
    if (fatSectors.empty()) throw damaged("no FAT sectors");

    fat_.reserve(fatSectors.size() * (sectorSize_ / 4));
    for (const std::uint32_t id : fatSectors) {
        claim(id, Owner::Fat);
        const auto data = sector(id);
        // Entries beyond the end of the file are filled in as free, so that the entries of later
        // FAT sectors keep their positions.
        for (std::size_t i = 0; i + 4 <= sectorSize_; i += 4)
            fat_.push_back(i + 4 <= data.size() ? le32(data.data() + i) : kFreeSector);
    }
}

// Follows the links from start and returns at most maxLength ids. A chain that ends sooner is
// returned as it is, so callers that need a certain length compare the size. With maxLength 2, the
// chain 5, 6, 7 gives 5 and 6, and 7 is only checked for a loop.
std::vector<std::uint32_t> CompoundFile::chain(const std::vector<std::uint32_t>& table,
                                               std::uint32_t start, std::size_t maxLength,
                                               std::string_view what) const {
    std::vector<std::uint32_t> links;
    std::vector<bool> seen(table.size(), false);
    std::uint32_t id = start;
    while (id != kEndOfChain && links.size() < maxLength) {
        // Also catches a link to a free sector, whose value lies beyond any table.
        if (id >= table.size())
            throw damaged(std::string(what) +
                          ": sector chain leaves the allocation table (sector " +
                          std::to_string(id) + ")");
        if (seen[id]) throw damaged(std::string(what) + ": sector chain loops");
        seen[id] = true;
        links.push_back(id);
        id = table[id];
    }
    // Sectors past the stream's size are not read, but a loop there still
    // means the table is damaged; a tail that runs elsewhere is tolerated.
    while (id < table.size()) {
        if (seen[id]) throw damaged(std::string(what) + ": sector chain loops");
        seen[id] = true;
        id = table[id];
    }
    return links;
}

// Claiming again for the same kind of owner is allowed, since a stream may be read more than once.
void CompoundFile::claim(std::uint32_t sector, Owner owner) {
    // Indexed by the value of Owner, so the names must stay in the order of its enumerators.
    static constexpr const char* kNames[] = {"",         "FAT",         "DIFAT", "directory",
                                             "mini FAT", "mini stream", "stream"};
    if (sector >= owners_.size())
        throw damaged("sector " + std::to_string(sector) + " lies beyond the end of the file");
    Owner& current = owners_[sector];
    if (current != Owner::None && current != owner)
        throw damaged("sector " + std::to_string(sector) + " belongs to both the " +
                      kNames[static_cast<int>(current)] + " and the " +
                      kNames[static_cast<int>(owner)]);
    current = owner;
}

// Returns a view into the file's bytes when the sectors follow one another, and a view of storage
// otherwise. storage must therefore live, unchanged, as long as the result is used.
std::string_view CompoundFile::readChain(std::uint32_t start, std::uint64_t size,
                                         std::string_view what, Owner owner, StreamBytes& storage) {
    // A stream cannot be larger than the file that holds it.
    if (size > bytes_.size())
        throw damaged(std::string(what) + " claims " + std::to_string(size) +
                      " bytes, more than the file holds");
    const std::size_t length = static_cast<std::size_t>(size);
    // Rounds up: 1000 bytes need 2 sectors of 512.
    const std::size_t needed = (length + sectorSize_ - 1) / sectorSize_;
    const auto links = chain(fat_, start, needed, what);
    if (links.size() < needed)
        throw damaged(std::string(what) + " is cut short by its sector chain");
    bool contiguous = true;
    for (std::size_t i = 0; i < links.size(); ++i) {
        claim(links[i], owner);
        if (i > 0 && links[i] != links[i - 1] + 1) contiguous = false;
    }
    // Only a size of zero gets here without links, because a chain that is too short has thrown
    // above.
    if (links.empty()) return {};
    const std::size_t first = (static_cast<std::size_t>(links[0]) + 1) << sectorShift_;
    if (contiguous) {
        // The last sector may be cut off by the end of the file, which the chain alone does not
        // show.
        if (first + length > bytes_.size())
            throw damaged(std::string(what) + " ends past the end of the file");
        return bytes_.substr(first, length);
    }
    storage.clear();
    storage.reserve(length);
    for (const std::uint32_t id : links) {
        const auto data = sector(id);
        // Whole sectors except for the last: of 1000 bytes the second sector gives 488. A sector
        // that holds less than its share means the file was cut.
        const std::size_t take = std::min<std::size_t>(data.size(), length - storage.size());
        if (take < std::min<std::size_t>(sectorSize_, length - storage.size()))
            throw damaged(std::string(what) + " ends past the end of the file");
        storage.append(data.data(), take);
    }
    return storage;
}

void CompoundFile::readDirectory() {
    // No size is given for the directory here, so the number of sectors in the file is the limit.
    const auto links = chain(fat_, firstDirectorySector_, sectorCount_, "directory");
    if (links.empty()) throw damaged("empty directory");
    const std::size_t perSector = sectorSize_ / kDirectoryEntrySize;
    entries_.reserve(links.size() * perSector);
    for (const std::uint32_t id : links) {
        claim(id, Owner::Directory);
        const auto data = sector(id);
        for (std::size_t i = 0; i < perSector; ++i) {
            // An entry cut off by the end of the file keeps its default values but is still added,
            // because the links between entries are positions in entries_.
            Entry entry;
            if ((i + 1) * kDirectoryEntrySize <= data.size()) {
                const char* p = data.data() + i * kDirectoryEntrySize;
                // The name length counts bytes with the terminator; a bad one is clamped.
                const std::size_t units = std::min<std::size_t>(le16(p + 64) / 2, 32);
                Utf16Decoder decoder;
                for (std::size_t u = 0; u < units; ++u) {
                    const char16_t unit = le16(p + 2 * u);
                    if (unit == 0) break;
                    decoder.put(unit, entry.name);
                }
                decoder.finish(entry.name);
                entry.type = static_cast<std::uint8_t>(p[66]);
                entry.left = le32(p + 68);
                entry.right = le32(p + 72);
                entry.child = le32(p + 76);
                entry.start = le32(p + 116);
                entry.size = le32(p + 120);
                // Version 3 writers may leave garbage in the high half.
                if (!version3_) entry.size |= static_cast<std::uint64_t>(le32(p + 124)) << 32;
            }
            entries_.push_back(std::move(entry));
        }
    }
    // Entry 0 is used without further checks later on, for the tree of children and for the start
    // and size of the mini stream.
    if (entries_[0].type != kTypeRoot) throw damaged("the first directory entry is not the root");
}

void CompoundFile::findRootChildren() {
    // Walk the sibling tree with an explicit stack: a damaged tree may loop.
    std::vector<bool> seen(entries_.size(), false);
    std::vector<std::uint32_t> stack{entries_[0].child};
    // Keeps a damaged link from listing the root as its own child.
    seen[0] = true;
    while (!stack.empty()) {
        const std::uint32_t id = stack.back();
        stack.pop_back();
        if (id == kNoStream || id >= entries_.size() || seen[id]) continue;
        seen[id] = true;
        // An unused entry is not listed, but its siblings are still visited. The child links of
        // entries below the root are not followed, so streams inside nested storages are not
        // found.
        if (entries_[id].type != 0) rootChildren_.push_back(id);
        stack.push_back(entries_[id].right);
        stack.push_back(entries_[id].left);
    }
    // In directory order the result does not depend on the shape of the tree: of two streams with
    // the same name, findRootStream takes the one with the lower index.
    std::sort(rootChildren_.begin(), rootChildren_.end());
}

std::optional<std::uint32_t> CompoundFile::findRootStream(std::string_view name) const {
    for (const std::uint32_t id : rootChildren_)
        if (entries_[id].type == kTypeStream && equalsIgnoringCase(entries_[id].name, name))
            return id;
    return std::nullopt;
}

void CompoundFile::readMiniStream() {
    if (miniStreamRead_) return;
    const Entry& root = entries_[0];
    StreamBytes storage;
    // Copied into a string of its own, because the view may point into the local storage, which
    // ends with this call.
    miniStream_ =
        std::string(readChain(root.start, root.size, "mini stream", Owner::MiniStream, storage));
    // The mini FAT has no size of its own beyond its sector count; never read
    // more of it than the mini stream can use.
    const std::size_t miniSectors = miniStream_.size() / kMiniSectorSize + 1;
    const std::size_t perSector = sectorSize_ / 4;
    const std::size_t maxSectors = std::min<std::size_t>(
        miniFatSectorCount_ == 0 ? sectorCount_ : miniFatSectorCount_, miniSectors / perSector + 1);
    const auto links = chain(fat_, firstMiniFatSector_, maxSectors, "mini FAT");
    miniFat_.reserve(links.size() * perSector);
    for (const std::uint32_t id : links) {
        claim(id, Owner::MiniFat);
        const auto data = sector(id);
        for (std::size_t i = 0; i + 4 <= sectorSize_; i += 4)
            miniFat_.push_back(i + 4 <= data.size() ? le32(data.data() + i) : kFreeSector);
    }
    miniStreamRead_ = true;
}

// index is a directory index such as findRootStream returns. The result may point into storage, so
// a second call with the same storage invalidates the first result.
std::string_view CompoundFile::readStream(std::uint32_t index, StreamBytes& storage) {
    const Entry& entry = entries_.at(index);
    const std::string what = "stream \"" + entry.name + "\"";
    if (entry.type != kTypeStream) throw damaged(what + " is not a stream");
    // The size alone decides where the bytes are: 4095 bytes lie in the mini stream, 4096 in
    // ordinary sectors. start is counted in mini sectors in the one case and in sectors in the
    // other.
    if (entry.size >= kMiniStreamCutoff)
        return readChain(entry.start, entry.size, what, Owner::Stream, storage);

    readMiniStream();
    const std::size_t size = static_cast<std::size_t>(entry.size);
    const std::size_t needed = (size + kMiniSectorSize - 1) / kMiniSectorSize;
    const auto links = chain(miniFat_, entry.start, needed, what);
    if (links.size() < needed) throw damaged(what + " is cut short by its mini sector chain");
    storage.clear();
    storage.reserve(size);
    for (const std::uint32_t id : links) {
        // Unlike in sector, nothing is added for a header: mini sector 3 starts at byte 192 of the
        // mini stream.
        const std::size_t offset = static_cast<std::size_t>(id) * kMiniSectorSize;
        const std::size_t take = std::min(kMiniSectorSize, size - storage.size());
        if (offset + take > miniStream_.size())
            throw damaged(what + " lies beyond the end of the mini stream");
        storage.append(miniStream_.data() + offset, take);
    }
    return storage;
}

}  // namespace ratedesk::workbook::xls
