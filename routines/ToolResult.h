#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "compare/RateComparison.h"
#include "robot/feeding/RateFeedingRobot.h"
#include "template/UnresolvedTexts.h"
#include "workbook/CellValue.h"

namespace ratedesk {

// What each tool hands back to its job run.

struct HyundaiResult {
    double elapsedSeconds = 0;  // rounded to 5 places
    std::string outputBase;
    long long lineCount = 0;
};

// OOCL and HSUD: file name, lines and the two mismatch counts; the distinct
// unresolved texts go to the warning's details and the command line.
struct MismatchResult {
    std::string fileName;
    long long lineCount = 0;
    long long polMismatches = 0;
    long long podMismatches = 0;
    std::vector<UnresolvedText> unresolved;
};
struct OoclResult : MismatchResult {};
struct HsudResult : MismatchResult {};

// A marking converter's result from its conversion; the unresolved list is
// moved out of it.
template <typename Result, typename Conversion>
Result mismatchResult(std::string fileName, Conversion& conversion) {
    Result result;
    result.fileName = std::move(fileName);
    result.lineCount = conversion.lineCount;
    result.polMismatches = conversion.polMismatches;
    result.podMismatches = conversion.podMismatches;
    result.unresolved = std::move(conversion.unresolved);
    return result;
}

// HAPAG's record has no mismatch counts, but its warning still lists the
// unresolved ports of loading.
struct HapagResult {
    std::string fileName;
    long long lineCount = 0;
    long long polMismatches = 0;
    std::vector<UnresolvedText> unresolved;
};

// RateDifferenceEntry, one changed rate, is the comparison's own.
struct RateDifferenceResult {
    std::vector<RateDifferenceEntry> differences;  // in the order found
    std::string oldFileName;                       // with its extension
};

// A tool without a record that finished (the coordinate checker).
struct NoRecord {};

// MSC finished: no record, but the desk still learns what did not resolve.
struct UnrecordedConversion {
    std::vector<UnresolvedText> unresolved;
    long long lineCount = 0;  // rows written
};

// A tool that reports its own failures (MSC) has shown its box already;
// the cause is still told on the command line.
struct HandledFailure {
    std::string cause;
};

using ToolResult =
    std::variant<NoRecord, UnrecordedConversion, HandledFailure, HyundaiResult, OoclResult,
                 HsudResult, HapagResult, RateDifferenceResult, RateFeedingResult>;

}  // namespace ratedesk
