#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "carriers/Carriers.h"
#include "template/OutputNames.h"

namespace ratedesk {

// Where each sheet of a batch saves its pair, for each way of naming one
// (a named carrier's alone; with recognition, both). Sheets whose specified
// names coincide (HMM.March.xlsx and HMM.April.xlsx both make HMM_Filled.xls;
// X.xls and X.xlsx) are kept apart: the first in batch order keeps them, the
// later ones get apartOutputNames. Decided before the batch starts, so a
// sheet's names do not depend on which job ends first.
struct SheetNames {
    std::optional<OutputNames> converter;  // none: the family is not this sheet's
    std::optional<OutputNames> msc;        // or its specified names cannot be made
    // The sheet that keeps the specified names, where this one's were kept
    // apart from them; empty otherwise.
    std::string apartFromConverter;
    std::string apartFromMsc;
};
std::vector<SheetNames> batchOutputNames(std::span<const std::string> sheets,
                                         std::optional<Carrier> carrier);

}  // namespace ratedesk
