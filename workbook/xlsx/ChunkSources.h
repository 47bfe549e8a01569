#pragma once

// Where the sheet scanner takes a part's bytes from: a read function, or a
// zip entry inflated on a thread of its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "workbook/xlsx/XmlStream.h"

namespace ratedesk::workbook::xlsx {

// The pieces of one part, in order. Each piece stays valid until the next
// call and has kScanHeadroom writable bytes in front of it, where the scanner
// puts the unfinished token of the previous piece; an empty piece ends the part.
inline constexpr std::size_t kScanHeadroom = 64 * 1024;
class ChunkSource {
  public:
    virtual ~ChunkSource() = default;
    virtual std::span<char> next() = 0;
};

// Pulls the pieces from a read function in one thread.
class ReadChunks : public ChunkSource {
  public:
    explicit ReadChunks(ReadBytes read, std::size_t chunkSize = 256 * 1024);
    std::span<char> next() override;

  private:
    ReadBytes read_;
    std::size_t chunkSize_;
    std::vector<char> buffer_;
};

// Inflates a zip entry on a thread of its own into a few buffers that the
// scanner takes in turn, so that inflating and scanning overlap. A read
// error reaches next() as the exception the reader threw.
class InflatingChunks : public ChunkSource {
  public:
    InflatingChunks(ZipArchive& archive, std::uint64_t entry, const std::string& partName);
    ~InflatingChunks() override;
    InflatingChunks(const InflatingChunks&) = delete;
    InflatingChunks& operator=(const InflatingChunks&) = delete;
    std::span<char> next() override;
    std::uint64_t sizeHint() const;

  private:
    struct Pipe;
    std::unique_ptr<Pipe> pipe_;
};

}  // namespace ratedesk::workbook::xlsx
