#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "carriers/Carriers.h"
#include "template/OutputNames.h"

namespace ratedesk {

// A sheet's pair under one naming, as a batch names it.
struct BatchPair {
    OutputNaming naming;
    OutputNames names;
    // The sheet that keeps the specified names, where this one's were kept
    // apart from them; empty otherwise.
    std::string apartFrom;
};

// Where each sheet of a batch saves its pair, under each naming it may be
// converted under: its declared carrier's (carriers/Carriers.h) for a named
// carrier, every declared carrier's with recognition. Sheets whose
// specified names coincide (HMM.March.xlsx and HMM.April.xlsx both make
// HMM_Filled.xls; X.xls and X.xlsx) are kept apart: the first in batch order
// keeps them, the later ones get the naming's apart names. Decided before the
// batch starts, so a sheet's names do not depend on which job ends first.
struct SheetNames {
    // One for each such naming whose names can be made for the sheet.
    std::vector<BatchPair> pairs;
    // None when the naming is not this sheet's or its names cannot be made.
    const BatchPair* under(const OutputNaming& naming) const;
};
std::vector<SheetNames> batchOutputNames(std::span<const std::string> sheets,
                                         std::optional<Carrier> carrier);

}  // namespace ratedesk
