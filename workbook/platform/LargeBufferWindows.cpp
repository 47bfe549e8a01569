#include <windows.h>

#include <new>

#include "workbook/LargeBuffer.h"

namespace ratedesk::workbook {

namespace {
// Below this the heap is as quick and wastes nothing.
constexpr std::size_t kLargeFrom = std::size_t{4} << 20;

std::size_t roundUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}
}  // namespace

// Large pages need the "Lock pages in memory" right, which few users hold:
// they are tried, and plain committed pages (fresh, zeroed, off the heap)
// serve otherwise.
void* allocateLarge(std::size_t bytes) {
    if (bytes < kLargeFrom) return ::operator new(bytes);
    if (const SIZE_T largePage = GetLargePageMinimum(); largePage > 0) {
        if (void* memory = VirtualAlloc(nullptr, roundUp(bytes, largePage),
                                        MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE))
            return memory;
    }
    void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

void freeLarge(void* memory, std::size_t bytes) noexcept {
    if (bytes < kLargeFrom)
        ::operator delete(memory);
    else
        VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace ratedesk::workbook
