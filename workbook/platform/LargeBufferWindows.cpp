#include <new>

#include "workbook/LargeBuffer.h"

namespace ratedesk::workbook {

// Large pages on Windows need a privilege users do not have; the heap serves.
void* allocateLarge(std::size_t bytes) { return ::operator new(bytes); }

void freeLarge(void* memory, std::size_t) noexcept { ::operator delete(memory); }

}  // namespace ratedesk::workbook
