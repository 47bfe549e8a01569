#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ratedesk {

enum class SheetState { Converted, Failed, Skipped };

// One sheet's job as the summary tells it.
struct SheetOutcome {
    std::string path;
    std::string carrier;  // "HSUD"; empty when none was recognised
    SheetState state = SheetState::Failed;
    long long lines = 0;
    long long unresolved = 0;  // cells left unresolved and marked
    std::string cause;         // why it failed or was skipped
    std::vector<std::string> outputs;
    // The sheet whose outputs have the names this one's would have had; its
    // own are named apart (see batchOutputNames). Empty: the specified names.
    std::string namedApartFrom;
    // The boxes the sheet's job would have shown one by one, except the
    // completion box: mismatch warnings, with their details.
    std::vector<std::string> warnings;
    std::string recordPath;
    nlohmann::json record;       // null: none
    std::int64_t journalId = 0;  // 0: no record
};

struct BatchProgress {
    std::size_t done = 0;
    std::size_t total = 0;
    std::vector<std::string> running;  // paths of the sheets being converted
};

}  // namespace ratedesk
