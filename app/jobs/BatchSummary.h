#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "app/jobs/BatchOutcome.h"

namespace ratedesk {

struct BatchTotals {
    std::size_t converted = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;
    long long lines = 0;
    long long unresolved = 0;
};
BatchTotals batchTotals(std::span<const SheetOutcome> outcomes);

// The summary box of a batch in the window: "5 sheets converted, 1 failed"
// (and how many were skipped), and one line per sheet for its details.
std::string batchSummaryText(const BatchTotals& totals);
std::string batchSummaryDetails(std::span<const SheetOutcome> outcomes);

// Where a sheet named apart saved its pair, and whose names it kept apart
// from: "saved as X.xlsx_Filled.xls and X.xlsx_CubicValues.xls, apart from
// the outputs of X.xls".
std::string namedApartText(const SheetOutcome& outcome);

// The batch's line in the window while it runs.
std::string batchProgressText(const BatchProgress& progress);

}  // namespace ratedesk
