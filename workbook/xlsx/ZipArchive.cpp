/*
 * Opens a zip package held in memory through libzip and streams its members under size limits. The
 * constructor opens the container, checks with its own walk of the central directory that no
 * members overlap, and then indexes the members by folded name. find turns a part name into a
 * libzip index, and a Reader built on that index inflates the member piece by piece. Faults in the
 * container or a member surface as DamagedWorkbook. The archive must outlive its readers, and the
 * caller's bytes must outlive the archive, because libzip reads them in place.
 */
#include "workbook/xlsx/ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "workbook/WorkbookError.h"

namespace ratedesk::workbook::xlsx {

namespace {

// Lowers ASCII capitals because the text follows a colon in the messages here.
std::string zipErrorText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Reads a little-endian number of width bytes, highest byte first: 34 12 gives 0x12, then 0x1234.
// Nothing is checked here, so the caller must know that pos + width lies inside bytes.
std::uint64_t le(std::string_view bytes, std::uint64_t pos, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value =
            (value << 8) | static_cast<unsigned char>(bytes[pos + static_cast<std::uint64_t>(i)]);
    return value;
}

[[noreturn]] void broken(const std::string& why) {
    throw DamagedWorkbook("the zip container is broken: " + why);
}

// libzip trusts each central-directory entry on its own; members that share
// or overlap their data (the overlapping zip bomb, 8 x 1 GiB from one deflate
// stream) pass that. So the central directory is walked once more here:
// every entry must point at a local header of its own name, and no member's
// data may run into the next member.
void checkMembersApart(std::string_view bytes) {
    const std::uint64_t size = bytes.size();
    // The end record takes at least 22 bytes, so the subtraction below cannot wrap.
    if (size < 22) return;
    std::uint64_t eocd = size - 22;
    // The record may be followed by a comment, so its signature is sought backwards from the last
    // place it could start, down to this bound.
    const std::uint64_t lowest = size > ZipArchive::kEndSearch ? size - ZipArchive::kEndSearch : 0;
    while (bytes.compare(eocd, 4, "PK\x05\x06") != 0) {
        if (eocd == lowest) return;  // libzip found none either, or knows better
        --eocd;
    }
    std::uint64_t count = le(bytes, eocd + 10, 2);
    std::uint64_t cdOffset = le(bytes, eocd + 16, 4);
    // A full field says that the real value is in the zip64 record. Its 20-byte locator sits
    // directly before the end record and holds that record's offset at byte 8.
    if ((count == 0xFFFF || cdOffset == 0xFFFFFFFF) && eocd >= 20 &&
        bytes.compare(eocd - 20, 4, "PK\x06\x07") == 0) {
        const std::uint64_t zip64 = le(bytes, eocd - 20 + 8, 8);
        // The order matters: size - zip64 would wrap if the offset lay past the end.
        if (zip64 > size || size - zip64 < 56 || bytes.compare(zip64, 4, "PK\x06\x06") != 0)
            broken("the zip64 end record is missing");
        count = le(bytes, zip64 + 32, 8);
        cdOffset = le(bytes, zip64 + 48, 8);
    }

    struct Span {
        std::uint64_t begin, end;
        std::string name;
    };
    std::vector<Span> spans;
    std::uint64_t pos = cdOffset;
    for (std::uint64_t i = 0; i < count; ++i) {
        // pos comes from the file, so the 46 fixed bytes of an entry are checked before any field
        // is read. This also ends the loop early when count claims more entries than there are.
        if (pos > size || size - pos < 46 || bytes.compare(pos, 4, "PK\x01\x02") != 0)
            broken("central directory entry " + std::to_string(i) + " is cut off");
        std::uint64_t compressed = le(bytes, pos + 20, 4);
        std::uint64_t uncompressed = le(bytes, pos + 24, 4);
        const std::uint64_t nameLength = le(bytes, pos + 28, 2);
        const std::uint64_t extraLength = le(bytes, pos + 30, 2);
        const std::uint64_t commentLength = le(bytes, pos + 32, 2);
        std::uint64_t local = le(bytes, pos + 42, 4);
        // Cannot wrap, since the test above has shown at least 46 bytes after pos. From here on
        // the name and extra field can be read.
        if (size - pos - 46 < nameLength + extraLength + commentLength)
            broken("central directory entry " + std::to_string(i) + " is cut off");
        const std::string_view name = bytes.substr(pos + 46, nameLength);
        // Zip64 sizes and offset, each present only where the 32-bit field is full.
        for (std::uint64_t x = pos + 46 + nameLength;
             x + 4 <= pos + 46 + nameLength + extraLength;) {
            // Each record is a 2-byte id, a 2-byte length and its data. x grows by at least 4 each
            // round, so the loop ends even on zero lengths.
            const std::uint64_t id = le(bytes, x, 2);
            const std::uint64_t length = le(bytes, x + 2, 2);
            std::uint64_t field = x + 4;
            // Clamped to the extra area, so a length that is too large cannot lead the reads
            // beyond it.
            const std::uint64_t fieldEnd =
                std::min(field + length, pos + 46 + nameLength + extraLength);
            if (id == 1) {
                // The order is that of the zip64 record. If just the local offset is full, the
                // first 8 bytes are that offset. The uncompressed size is not used later, but has
                // to be read to step over its 8 bytes.
                for (std::uint64_t* value : {&uncompressed, &compressed, &local}) {
                    if (*value != 0xFFFFFFFF) continue;
                    if (field + 8 > fieldEnd) break;
                    *value = le(bytes, field, 8);
                    field += 8;
                }
            }
            x += 4 + length;
        }
        if (local > size || size - local < 30 || bytes.compare(local, 4, "PK\x03\x04") != 0)
            broken("member " + std::string(name) + " has no local header");
        // Taken from the local header because its extra field may differ in length from the
        // central one, and the data starts after the local one.
        const std::uint64_t localName = le(bytes, local + 26, 2);
        const std::uint64_t localExtra = le(bytes, local + 28, 2);
        // substr shortens a name that runs past the end of the file instead of failing; either the
        // comparison or the check of dataEnd then refuses it.
        if (bytes.substr(local + 30, localName) != name)
            broken("the central directory names " + std::string(name) +
                   " where the local header names " +
                   std::string(bytes.substr(local + 30, std::min<std::uint64_t>(localName, 200))));
        // The compressed size bounds what a member may inflate to, and so
        // what may be reserved for it: it must be backed by the file's bytes.
        const std::uint64_t dataEnd = local + 30 + localName + localExtra + compressed;
        // The compressed size is tested by itself because a zip64 value near 2^64 would wrap
        // dataEnd to a small number that looks valid.
        if (compressed > size || dataEnd > size)
            broken("member " + std::string(name) + " runs past the end of the file");
        // Covers header and data. A member at 0 with a 5-byte name, no extra field and 100
        // compressed bytes ends at 135, so the next may start at 135 but not at 134.
        spans.push_back({local, dataEnd, std::string(name)});
        pos += 46 + nameLength + extraLength + commentLength;
    }
    // Once sorted by start, comparing neighbours is enough. Gaps between members pass, while two
    // entries with the same local header start at one place and are refused.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].begin < spans[i - 1].end)
            broken("members " + spans[i - 1].name + " and " + spans[i].name + " overlap");
}

}  // namespace

// The key under which parts are stored and looked up: "/xl\Workbook.XML" becomes
// "xl/workbook.xml". Folding covers ASCII letters alone, and a name made of slashes becomes empty.
std::string foldPartName(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (char c : name) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        folded.push_back(c);
    }
    const std::size_t start = folded.find_first_not_of('/');
    folded.erase(0, start == std::string::npos ? folded.size() : start);
    return folded;
}

// Keeps zip_error_t cleanup in one place.
struct ZipArchive::Source {
    zip_error_t error;
    Source() { zip_error_init(&error); }
    ~Source() { zip_error_fini(&error); }
};

ZipArchive::ZipArchive(std::string_view bytes) : source_(std::make_unique<Source>()) {
    // The 0 tells libzip not to free the buffer, which stays the caller's.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &source_->error);
    if (source == nullptr)
        throw DamagedWorkbook("the zip container cannot be opened: " +
                              zipErrorText(&source_->error));
    archive_.reset(zip_open_from_source(source, ZIP_RDONLY, &source_->error));
    if (archive_ == nullptr) {
        // libzip takes over the source only when opening succeeds, so after a failure it must be
        // freed here.
        zip_source_free(source);
        if (zip_error_code_zip(&source_->error) == ZIP_ER_EXISTS)
            throw DamagedWorkbook("the zip container holds two members of one name");
        throw DamagedWorkbook("the zip container is broken: " + zipErrorText(&source_->error));
    }

    // Runs before any member can be opened, since Reader counts on compressed sizes that the
    // file's bytes back.
    checkMembersApart(bytes);

    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name =
            zip_get_name(archive_.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        // An entry without a name cannot be asked for by part name and is passed over.
        if (name == nullptr) continue;
        std::string folded = foldPartName(name);
        if (folded.empty() || folded.back() == '/') continue;  // folders
        // Two members with one part name: which is the part is undefined, so
        // reading either could show the wrong data.
        if (!entries_.emplace(folded, static_cast<std::uint64_t>(i)).second)
            throw DamagedWorkbook("the zip container holds two members named " + std::string(name));
    }
}

// Defined here, where Source is complete, as destroying the unique_ptr to it requires.
ZipArchive::~ZipArchive() = default;

// Discards instead of closing, so nothing is ever written back.
void ZipArchive::Closer::operator()(zip* archive) const { zip_discard(archive); }

// Folds the name just as the constructor did, so case, backslashes and leading slashes do not
// matter.
std::optional<std::uint64_t> ZipArchive::find(std::string_view partName) const {
    const auto it = entries_.find(foldPartName(partName));
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

std::uint64_t ZipArchive::Reader::sizeHint() const {
    // Sheet XML rarely deflates better than about 10:1.
    constexpr std::uint64_t kPlausibleRatio = 16;
    if (!declaredKnown_) return 0;
    // A guess for reserving memory, not a limit. With 1,000 compressed bytes and a stated size of
    // 1,000,000 it answers 16,000, so an inflated header cannot cause a huge reservation. 0 means
    // the size is unknown.
    return std::min(declared_, compressed_ * kPlausibleRatio);
}

ZipArchive::Reader::Reader(ZipArchive& archive, std::uint64_t index, std::string partName)
    : partName_(std::move(partName)) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.archive_.get(), index, 0, &stat) != 0)
        throw DamagedWorkbook(partName_ + ": " +
                              zipErrorText(zip_get_error(archive.archive_.get())));
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        throw DamagedWorkbook(partName_ +
                              " is encrypted inside the zip container, which OOXML does not allow");
    if (stat.valid & ZIP_STAT_SIZE) {
        declaredKnown_ = true;
        declared_ = stat.size;
        // Refuses early on the stated size. read repeats the limit on the real bytes, because the
        // stated size may be absent or too small.
        if (declared_ > kMaxEntrySize) throw DamagedWorkbook(partName_ + " inflates past 1 GiB");
    }
    // The container check has placed every member inside the file, so this
    // one is backed by real bytes.
    if (stat.valid & ZIP_STAT_COMP_SIZE) compressed_ = stat.comp_size;
    file_ = zip_fopen_index(archive.archive_.get(), index, 0);
    if (file_ == nullptr) {
        zip_error_t* error = zip_get_error(archive.archive_.get());
        const int code = zip_error_code_zip(error);
        if (code == ZIP_ER_COMPNOTSUPP || code == ZIP_ER_ENCRNOTSUPP)
            throw DamagedWorkbook(partName_ +
                                  " is stored with a compression method this reader "
                                  "does not support");
        throw DamagedWorkbook(partName_ + " cannot be read: " + zipErrorText(error));
    }
}

ZipArchive::Reader::~Reader() {
    if (file_ != nullptr) zip_fclose(file_);
}

// Returns 0 at the end of the member. The CRC can be compared only after the last byte, so a bad
// one shows up after earlier pieces have gone to the caller, who must read to the end and drop the
// result on an exception.
std::size_t ZipArchive::Reader::read(std::span<char> buffer) {
    const zip_int64_t n = zip_fread(file_, buffer.data(), buffer.size());
    if (n < 0) {
        zip_error_t* error = zip_file_get_error(file_);
        if (zip_error_code_zip(error) == ZIP_ER_CRC)
            throw DamagedWorkbook(partName_ + " fails its CRC check");
        throw DamagedWorkbook(partName_ + " cannot be inflated: " + zipErrorText(error));
    }
    inflated_ += static_cast<std::uint64_t>(n);
    // Counted on the bytes actually inflated: headers may lie.
    if (inflated_ > kMaxEntrySize) throw DamagedWorkbook(partName_ + " inflates past 1 GiB");
    // A member that stays below its stated size is not refused by this test; only an excess is.
    if (declaredKnown_ && inflated_ > declared_)
        throw DamagedWorkbook(partName_ + " inflates past the size its zip headers state");
    return static_cast<std::size_t>(n);
}

}  // namespace ratedesk::workbook::xlsx
