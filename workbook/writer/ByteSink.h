#pragma once

#include <string_view>

namespace ratedesk::workbook {

// Where a writer's bytes go: a file, or in tests one that fails part way.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Takes all of bytes, or throws WorkbookError with the cause.
    virtual void write(std::string_view bytes) = 0;
};

}  // namespace ratedesk::workbook
