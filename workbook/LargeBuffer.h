#pragma once

#include <cstddef>
#include <new>

namespace ratedesk::workbook {

// Memory for the few big arrays of a read (file bytes, cell stores). Most of
// the cost of filling tens of megabytes is the kernel faulting in one small
// page at a time; where the system offers large pages for an allocation, it
// gets them. One implementation per platform.
void* allocateLarge(std::size_t bytes);
void freeLarge(void* memory, std::size_t bytes) noexcept;

template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocateLarge(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { freeLarge(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace ratedesk::workbook
