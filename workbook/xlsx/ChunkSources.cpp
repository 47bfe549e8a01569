/*
 * Hands out a part's bytes piece by piece, in buffers whose first kScanHeadroom bytes stay free
 * for the scanner. One source refills a single buffer on the caller's thread. The other runs a
 * thread that takes indices from a free queue, fills those buffers and queues them as filled,
 * while next() takes them in order and returns each one on the following call. One mutex and one
 * condition variable guard both queues and the flags.
 */
#include "workbook/xlsx/ChunkSources.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "workbook/WorkbookError.h"

namespace ratedesk::workbook::xlsx {

ReadChunks::ReadChunks(ReadBytes read, std::size_t chunkSize)
    : read_(std::move(read)), chunkSize_(chunkSize), buffer_(kScanHeadroom + chunkSize) {}

std::span<char> ReadChunks::next() {
    char* data = buffer_.data() + kScanHeadroom;
    // A count of 0 from read_ gives an empty span, which ends the part. The next call refills the
    // same buffer and overwrites this piece.
    return {data, read_(std::span<char>(data, chunkSize_))};
}

// A bounded queue of buffers between the inflating thread and the scanner.
struct InflatingChunks::Pipe {
    static constexpr std::size_t kChunk = 128 * 1024;
    // Bounds memory as well as read-ahead: eight buffers of 64 KiB headroom plus 128 KiB data come
    // to 1.5 MiB per open part.
    static constexpr std::size_t kBuffers = 8;

    struct Buffer {
        std::vector<char> bytes = std::vector<char>(kScanHeadroom + kChunk);
        std::size_t size = 0;
        char* data() { return bytes.data() + kScanHeadroom; }
    };

    Pipe(ZipArchive& archive, std::uint64_t entry, const std::string& partName)
        : reader(archive, entry, partName) {
        for (std::size_t i = 0; i < kBuffers; ++i) free.push_back(i);
    }

    ZipArchive::Reader reader;
    std::array<Buffer, kBuffers> buffers;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::size_t> free;
    std::deque<std::size_t> filled;
    std::exception_ptr failure;       // the reader's, delivered after the filled buffers
    bool ended = false;               // no more buffers will be filled
    bool stopping = false;            // the scanner is done with the part
    std::optional<std::size_t> held;  // the buffer the scanner is reading
    std::thread thread;

    void inflate() {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopping || !free.empty(); });
                if (stopping) return;
                index = free.front();
                free.pop_front();
            }
            // The index is now in neither queue, so this thread alone uses the buffer and can
            // inflate without holding the lock.
            Buffer& buffer = buffers[index];
            std::exception_ptr error;
            try {
                buffer.size = reader.read(std::span<char>(buffer.data(), kChunk));
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(mutex);
            if (error) {
                failure = error;
                ended = true;
            } else if (buffer.size == 0) {
                ended = true;
            } else {
                filled.push_back(index);
            }
            changed.notify_all();
            if (ended) return;
        }
    }
};

InflatingChunks::InflatingChunks(ZipArchive& archive, std::uint64_t entry,
                                 const std::string& partName)
    : pipe_(std::make_unique<Pipe>(archive, entry, partName)) {
    pipe_->thread = std::thread([pipe = pipe_.get()] { pipe->inflate(); });
}

InflatingChunks::~InflatingChunks() {
    {
        // Without this flag a thread waiting for a free buffer would never wake and join() would
        // hang. A read already under way is finished first.
        std::lock_guard lock(pipe_->mutex);
        pipe_->stopping = true;
    }
    pipe_->changed.notify_all();
    pipe_->thread.join();
}

// Set before the thread starts and never written again.
std::uint64_t InflatingChunks::sizeHint() const { return pipe_->reader.sizeHint(); }

std::span<char> InflatingChunks::next() {
    Pipe& pipe = *pipe_;
    std::unique_lock lock(pipe.mutex);
    if (pipe.held) {
        pipe.free.push_back(*pipe.held);
        pipe.held.reset();
        pipe.changed.notify_all();
    }
    pipe.changed.wait(lock, [&] { return !pipe.filled.empty() || pipe.ended; });
    // Filled pieces come before the end or the failure. Neither is cleared, so further calls give
    // the same result.
    if (pipe.filled.empty()) {
        if (pipe.failure) std::rethrow_exception(pipe.failure);
        return {};
    }
    const std::size_t index = pipe.filled.front();
    pipe.filled.pop_front();
    pipe.held = index;
    return {pipe.buffers[index].data(), pipe.buffers[index].size};
}

}  // namespace ratedesk::workbook::xlsx
