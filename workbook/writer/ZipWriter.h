#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/writer/ByteSink.h"

namespace ratedesk::workbook {

// Sizes and offsets in a zip file without zip64 records fit in 32 bits and
// stay below 0xFFFFFFFF: readers take that value as the sign of a zip64 record.
inline constexpr bool fitsZip32(std::uint64_t value) { return value < 0xFFFFFFFFu; }

// Level 1 deflates sheet XML at about four times the speed of the default
// level 6, into files about a quarter larger.
inline constexpr int kDeflateLevel = 1;

// Collects the text of one piece of a zip entry and deflates it as it goes.
// Pieces are deflated independently and end on a byte boundary, so they can
// be made on several threads and joined into one deflate stream.
class DeflateSink {
  public:
    DeflateSink();
    ~DeflateSink();
    DeflateSink(const DeflateSink&) = delete;
    DeflateSink& operator=(const DeflateSink&) = delete;

    void append(std::string_view text) {
        pending_.append(text);
        if (pending_.size() >= kPendingBytes) deflatePending(Z_NO_FLUSH);
    }

  private:
    friend class ZipWriter;
    static constexpr std::size_t kPendingBytes = 128 * 1024;

    struct Piece {
        std::string deflated;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
    };
    void start();
    // The last piece of an entry ends the deflate stream.
    Piece finish(bool last);
    void deflatePending(int flush);

    z_stream stream_{};
    std::string pending_;
    Piece piece_;
    std::size_t used_ = 0;  // bytes of piece_.deflated written
};

// Writes a zip file entry by entry, then its directory. Throws WorkbookError
// on a failed write and on a file that would need zip64 records.
class ZipWriter {
  public:
    // sink stays the caller's and must outlive the writer.
    explicit ZipWriter(ByteSink& sink) : sink_(sink) {}

    void add(std::string_view name, std::string_view bytes);
    // An entry made of pieceCount pieces; write(i, sink) appends piece i. The
    // pieces are made on several threads, so write must only read shared data.
    void addInPieces(std::string_view name, std::size_t pieceCount,
                     const std::function<void(std::size_t, DeflateSink&)>& write);
    void finish();

  private:
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t deflatedSize = 0;
        std::uint64_t size = 0;
        std::uint64_t offset = 0;
    };
    void writeEntry(std::string_view name, const std::vector<DeflateSink::Piece>& pieces);
    void writeBytes(std::string_view bytes);

    ByteSink& sink_;
    std::uint64_t offset_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace ratedesk::workbook
