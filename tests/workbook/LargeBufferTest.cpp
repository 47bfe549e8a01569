/*
 * Writes a pattern into vectors that use LargeAllocator and reads it back, for fixed sizes and for
 * a vector that grows by push_back.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "workbook/LargeBuffer.h"

namespace ratedesk::workbook {
namespace {

// Sizes on both sides of where the system's large allocations take over,
// and a buffer that grows across it.
TEST(LargeBuffer, HoldsWhatIsWrittenOnBothSidesOfTheLargeSize) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    for (const std::size_t size : {std::size_t{1}, 4 * kMiB - 1, 4 * kMiB, 64 * kMiB + 3}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char, LargeAllocator<unsigned char>> buffer(size);
        // A stride just under 4096 touches each 4 KiB page without filling every byte.
        for (std::size_t i = 0; i < size; i += 4093)
            buffer[i] = static_cast<unsigned char>(i % 251);
        buffer.back() = 0xAB;
        std::size_t wrong = 0;
        // Stops before the last byte, which now holds 0xAB instead of the pattern.
        for (std::size_t i = 0; i + 1 < size; i += 4093)
            wrong += buffer[i] != static_cast<unsigned char>(i % 251);
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(buffer.back(), 0xAB);
    }
    std::vector<int, LargeAllocator<int>> growing;
    // Without a reserve, growth has to move the contents through several allocations on the way to
    // 3145728 ints.
    for (int i = 0; i < (3 << 20); ++i) growing.push_back(i);
    std::size_t wrong = 0;
    for (int i = 0; i < (3 << 20); ++i) wrong += growing[static_cast<std::size_t>(i)] != i;
    EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace ratedesk::workbook
