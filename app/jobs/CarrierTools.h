#pragma once

// The tool table's part of each declared carrier (carriers/Carriers.h):
// where its record goes and what it holds, how its tool runs, and what a
// batch counts of its result. The tool table makes a converter's entry of
// every declared carrier from the two and refuses a carrier without one.

#include <optional>
#include <span>

#include "app/jobs/ToolTable.h"

namespace ratedesk {

struct CarrierTool {
    Carrier carrier;
    std::optional<Job> job;  // none for a tool without a record (MSC)
    ToolRunKind run;
    ToolRoutine tool;
    BatchCounting counts;
};

std::span<const CarrierTool> carrierTools();

}  // namespace ratedesk
