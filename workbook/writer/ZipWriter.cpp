/*
 * Each entry's text is deflated in pieces, on several threads if there are several pieces, then
 * written in piece order behind one local header. The threads share a counter that hands out piece
 * numbers, and each result goes into its own slot. offset_ counts the bytes written so far and
 * supplies the offsets that finish() puts in the directory. finish() comes once, after the last
 * entry.
 */
#include "workbook/writer/ZipWriter.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

namespace {

constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kVersion = 20;
// The year since 1980 starts at bit 9, the month at bit 5 and the day at bit 0, which gives 33
// here. Months and days count from 1, so zero would be no valid date.
constexpr std::uint16_t kDosDate1980 = (0 << 9) | (1 << 5) | 1;  // 1980-01-01, as before

// More threads than this gain little: the pieces are then written faster
// than the disk takes them.
constexpr unsigned kMaxThreads = 8;

void put16(std::string& out, std::uint64_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
// Low byte first, as zip wants it: 0x04034b50 goes out as 50 4B 03 04. Higher bits are dropped, so
// sizes and offsets must pass fitsZip32() before their bytes reach the sink.
void put32(std::string& out, std::uint64_t value) {
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}

}  // namespace

DeflateSink::DeflateSink() {
    // Raw deflate: the zip entry carries its own sizes and CRC.
    if (deflateInit2(&stream_, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // append() tests the size after adding, so the text may pass the limit. The slack takes a last
    // addition of up to 4096 bytes without reallocating.
    pending_.reserve(kPendingBytes + 4096);
}

DeflateSink::~DeflateSink() { deflateEnd(&stream_); }

// Must come before each piece, as finish() moves the previous one out. The reset also forgets the
// earlier text, so no piece refers back to bytes of another, yet it keeps zlib's memory for reuse.
void DeflateSink::start() {
    deflateReset(&stream_);
    pending_.clear();
    piece_ = Piece{};
    used_ = 0;
}

// Feeds all pending text to zlib and leaves pending_ empty. The checksum and size are taken from
// the text before it is deflated, as the zip headers want them.
void DeflateSink::deflatePending(int flush) {
    piece_.crc = static_cast<std::uint32_t>(crc32(piece_.crc,
                                                  reinterpret_cast<const Bytef*>(pending_.data()),
                                                  static_cast<uInt>(pending_.size())));
    piece_.size += pending_.size();
    stream_.next_in = reinterpret_cast<Bytef*>(pending_.data());
    stream_.avail_in = static_cast<uInt>(pending_.size());
    while (true) {
        std::string& out = piece_.deflated;
        // The output string is kept larger than its content, and used_ marks where the content
        // ends. It starts at 64 KiB and at least doubles when less than 16 KiB is free.
        if (out.size() - used_ < 16 * 1024)
            out.resize(std::max<std::size_t>(out.size() * 2, used_ + 64 * 1024));
        stream_.next_out = reinterpret_cast<Bytef*>(out.data() + used_);
        stream_.avail_out = static_cast<uInt>(out.size() - used_);
        const int result = deflate(&stream_, flush);
        used_ = out.size() - stream_.avail_out;
        if (result == Z_STREAM_ERROR) throw WorkbookError("deflate failed");
        // A full output buffer may mean that zlib holds more, so the loop goes on until some room
        // is left over. With Z_FINISH only Z_STREAM_END proves that the stream is complete.
        const bool done = flush == Z_FINISH ? result == Z_STREAM_END
                                            : stream_.avail_in == 0 && stream_.avail_out != 0;
        if (done) break;
    }
    pending_.clear();
}

DeflateSink::Piece DeflateSink::finish(bool last) {
    // A sync flush ends the piece on a byte boundary without ending the stream.
    deflatePending(last ? Z_FINISH : Z_SYNC_FLUSH);
    // Cuts off the unused room, which would otherwise be written into the entry.
    piece_.deflated.resize(used_);
    return std::move(piece_);
}

void ZipWriter::add(std::string_view name, std::string_view bytes) {
    addInPieces(name, 1, [&](std::size_t, DeflateSink& sink) { sink.append(bytes); });
}

void ZipWriter::addInPieces(std::string_view name, std::size_t pieceCount,
                            const std::function<void(std::size_t, DeflateSink&)>& write) {
    // Even an empty entry needs a deflate stream with an end, so write is called for piece 0 when
    // the caller asks for none.
    pieceCount = std::max<std::size_t>(pieceCount, 1);
    std::vector<DeflateSink::Piece> pieces(pieceCount);
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    // Run by the helpers and the calling thread alike. The sink is built inside the try because an
    // exception that leaves a thread's function ends the program.
    const auto work = [&] {
        try {
            DeflateSink sink;
            for (std::size_t i; (i = next++) < pieceCount;) {
                sink.start();
                write(i, sink);
                // The piece with the highest number ends the stream, whichever thread makes it and
                // whenever it is done.
                pieces[i] = sink.finish(i + 1 == pieceCount);
            }
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure) failure = std::current_exception();
            // No further pieces are handed out; those already begun run to their end.
            next = pieceCount;
        }
    };
    // hardware_concurrency() may return 0, which the clamp turns into 1. Three pieces on 16 cores
    // give three threads: two helpers and this one.
    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(
        pieceCount, std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads)));
    {
        // The closing brace joins the helpers, so failure and pieces can be read below without a
        // lock.
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // fewer threads then; this one does the rest
            }
        }
        work();
    }
    if (failure) std::rethrow_exception(failure);
    writeEntry(name, pieces);
}

// The header precedes the data and holds its sizes and checksum, so the totals over all pieces are
// needed before the first byte goes out. crc32_combine() gets the checksum of the joined text from
// those of the pieces, without reading the text again.
void ZipWriter::writeEntry(std::string_view name, const std::vector<DeflateSink::Piece>& pieces) {
    Entry entry{std::string(name), 0, 0, 0, offset_};
    for (const DeflateSink::Piece& piece : pieces) {
        entry.crc = static_cast<std::uint32_t>(
            crc32_combine(entry.crc, piece.crc, static_cast<z_off_t>(piece.size)));
        entry.size += piece.size;
        entry.deflatedSize += piece.deflated.size();
    }
    if (!fitsZip32(entry.size) || !fitsZip32(entry.deflatedSize) ||
        !fitsZip32(offset_ + entry.deflatedSize))
        throw WorkbookError("the workbook would be larger than 4 GiB");
    std::string header;
    put32(header, 0x04034b50);
    put16(header, kVersion);
    put16(header, 0);  // flags
    put16(header, kDeflated);
    put16(header, 0);  // time
    put16(header, kDosDate1980);
    put32(header, entry.crc);
    put32(header, entry.deflatedSize);
    put32(header, entry.size);
    put16(header, name.size());
    put16(header, 0);  // extra field
    header += name;
    writeBytes(header);
    for (const DeflateSink::Piece& piece : pieces) writeBytes(piece.deflated);
    entries_.push_back(std::move(entry));
}

void ZipWriter::finish() {
    std::string directory;
    for (const Entry& entry : entries_) {
        put32(directory, 0x02014b50);
        put16(directory, kVersion);  // made by
        put16(directory, kVersion);  // needed
        put16(directory, 0);
        put16(directory, kDeflated);
        put16(directory, 0);
        put16(directory, kDosDate1980);
        put32(directory, entry.crc);
        put32(directory, entry.deflatedSize);
        put32(directory, entry.size);
        put16(directory, entry.name.size());
        put16(directory, 0);  // extra field
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, entry.offset);
        directory += entry.name;
    }
    const std::uint64_t directoryOffset = offset_;
    // Taken before the end record is added to the same string, as it must count the directory
    // entries alone.
    const std::uint64_t directorySize = directory.size();
    put32(directory, 0x06054b50);
    put16(directory, 0);
    put16(directory, 0);
    // The entry count appears twice: for this disk and for the whole archive.
    put16(directory, entries_.size());
    put16(directory, entries_.size());
    put32(directory, directorySize);
    put32(directory, directoryOffset);
    put16(directory, 0);
    writeBytes(directory);
}

void ZipWriter::writeBytes(std::string_view bytes) {
    // The end of the file bounds every offset and size in it.
    if (!fitsZip32(offset_ + bytes.size()))
        throw WorkbookError("the workbook would be larger than 4 GiB");
    if (!bytes.empty()) sink_.write(bytes);
    offset_ += bytes.size();
}

}  // namespace ratedesk::workbook
