#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "workbook/LargeBuffer.h"

namespace ratedesk::workbook {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this the ordinary heap is as quick and wastes nothing.
constexpr std::size_t kLargeFrom = std::size_t{4} << 20;

std::size_t roundUp(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
}  // namespace

void* allocateLarge(std::size_t bytes) {
    if (bytes < kLargeFrom) return ::operator new(bytes);
    void* memory = std::aligned_alloc(kHugePage, roundUp(bytes));
    if (memory == nullptr) throw std::bad_alloc();
    // Only a hint: without transparent huge pages the call fails harmlessly.
    madvise(memory, roundUp(bytes), MADV_HUGEPAGE);
    return memory;
}

void freeLarge(void* memory, std::size_t bytes) noexcept {
    if (bytes < kLargeFrom)
        ::operator delete(memory);
    else
        std::free(memory);
}

}  // namespace ratedesk::workbook
