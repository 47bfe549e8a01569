#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

struct zip;
struct zip_file;

namespace ratedesk::workbook::xlsx {

// The zip container of an OOXML package, read from memory without copying.
// Member names are looked up as OPC part names: '/'-separated, no leading
// slash, ASCII case-insensitive; backslashes some Windows writers used are
// read as '/'.
class ZipArchive {
  public:
    // No entry inflates past this, whatever its headers declare.
    static constexpr std::uint64_t kMaxEntrySize = std::uint64_t{1} << 30;
    // The end-of-central-directory record is the last thing in a zip,
    // followed at most by a comment of up to 65,535 bytes.
    static constexpr std::uint64_t kEndSearch = 22 + 65535;

    // The bytes must outlive the archive. Throws DamagedWorkbook.
    explicit ZipArchive(std::string_view bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    std::optional<std::uint64_t> find(std::string_view partName) const;

    // One inflating read of an entry. Throws DamagedWorkbook naming the part.
    class Reader {
      public:
        Reader(ZipArchive& archive, std::uint64_t index, std::string partName);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        // Fills up to buffer.size() bytes; 0 at the end of the entry.
        std::size_t read(std::span<char> buffer);
        const std::string& partName() const { return partName_; }
        // What the zip headers say the entry inflates to, believed only as
        // far as the compressed bytes actually in the file could inflate:
        // enough to size buffers, never to let a header make us allocate.
        std::uint64_t sizeHint() const;

      private:
        zip_file* file_ = nullptr;
        std::string partName_;
        std::uint64_t inflated_ = 0;
        std::uint64_t declared_ = 0;
        bool declaredKnown_ = false;
        std::uint64_t compressed_ = 0;
    };

  private:
    struct Source;
    struct Closer {
        void operator()(zip* archive) const;
    };
    std::unique_ptr<Source> source_;
    std::unique_ptr<zip, Closer> archive_;
    std::unordered_map<std::string, std::uint64_t> entries_;  // folded name -> index
};

// ASCII lower case, '/' for '\\', no leading '/'.
std::string foldPartName(std::string_view name);

}  // namespace ratedesk::workbook::xlsx
