/*
 * Builds the table that ties each carrier to its converter, its record and its counts. An entry's
 * tool calls the converter with the caller's dialogs, chosen-file opener and outputs, and wraps
 * what comes back in a ToolResult. The counting function later takes the concrete type out of that
 * ToolResult again, so the type named in an entry's countsOf has to be one its converter returns.
 * MSC alone has no Job, and runs as OwnFailures instead of JobRun.
 */
#include "app/jobs/CarrierTools.h"

#include <vector>

#include "app/jobs/JobRecords.h"
#include "routines/HapagTool.h"
#include "routines/HsudTool.h"
#include "routines/HyundaiTool.h"
#include "routines/MscTool.h"
#include "routines/OoclTool.h"

namespace ratedesk {

namespace {

// Adds up how often each text occurred, not how many texts there are: two texts with counts 3 and
// 2 give 5.
long long unresolvedCount(const std::vector<UnresolvedText>& texts) {
    long long count = 0;
    for (const UnresolvedText& t : texts) count += t.count;
    return count;
}

// The lines of a converter's result, and its unresolved cells: the two
// mismatch counts where it has them, else the count of its unresolved texts.
template <typename Result>
BatchCounts countsOf(const ToolResult& result) {
    // get_if gives null when the result holds another type, and the counts then stay at zero;
    // std::get would throw here.
    const Result* r = std::get_if<Result>(&result);
    if (r == nullptr) return {};
    BatchCounts counts{.lines = r->lineCount};
    // The requires tests are settled at compile time for each Result, so a type without these
    // members still compiles: its branch is discarded.
    if constexpr (requires { r->polMismatches; }) counts.unresolved += r->polMismatches;
    if constexpr (requires { r->podMismatches; }) counts.unresolved += r->podMismatches;
    if constexpr (
        !requires { r->polMismatches; } && requires { r->unresolved; })
        counts.unresolved = unresolvedCount(r->unresolved);
    return counts;
}

// Takes the MismatchResult part, which lets the OOCL and HSUD entries share one record builder.
nlohmann::json mismatchRecord(std::string_view start, std::string_view end,
                              const MismatchResult& result) {
    return mismatchSuccessRecord(start, end, result.fileName, result.lineCount,
                                 result.polMismatches, result.podMismatches);
}

}  // namespace

std::span<const CarrierTool> carrierTools() {
    // Built once, at the first call, and kept until the program ends. The span handed out points
    // into this vector, so it must stay static and unchanged.
    static const std::vector<CarrierTool> tools{
        {.carrier = Carrier::Hyundai,
         .job = Job{.pathPrefix = "Job_Details/Excel_Automation/Hyundai/",
                    .success = recordOf<HyundaiResult>(
                        [](std::string_view start, std::string_view end, const HyundaiResult& r) {
                            return hyundaiSuccessRecord(start, end, r.elapsedSeconds, r.outputBase,
                                                        r.lineCount);
                        }),
                    .failure = converterFailureRecord},
         .run = ToolRunKind::JobRun,
         .tool =
             [](ToolServices& s) {
                 return ToolResult(Excel_Hyunday(s.dialogs, {}, s.openChosen, s.outputs));
             },
         .counts = countsOf<HyundaiResult>},
        {.carrier = Carrier::OOCL,
         .job = Job{.pathPrefix = "Job_Details/Excel_Automation/OOCL/",
                    .success = recordOf<OoclResult>(mismatchRecord),
                    .failure = converterFailureRecord},
         .run = ToolRunKind::JobRun,
         .tool =
             [](ToolServices& s) {
                 return ToolResult(Excel_OOCL(s.dialogs, s.openChosen, s.outputs));
             },
         .counts = countsOf<OoclResult>},
        {.carrier = Carrier::HSUD,
         .job = Job{.pathPrefix = "Job_Details/Excel_Automation/HSUD/",
                    .success = recordOf<HsudResult>(mismatchRecord),
                    .failure = converterFailureRecord},
         .run = ToolRunKind::JobRun,
         .tool =
             [](ToolServices& s) {
                 return ToolResult(Excel_HSUD(s.dialogs, s.openChosen, s.outputs));
             },
         .counts = countsOf<HsudResult>},
        {.carrier = Carrier::HAPAG,
         .job = Job{.pathPrefix = "Job_Details/Excel_Automation/HAPAG/",
                    .success = recordOf<HapagResult>(
                        [](std::string_view start, std::string_view end, const HapagResult& r) {
                            return hapagSuccessRecord(start, end, r.fileName, r.lineCount);
                        }),
                    .failure = converterFailureRecord},
         .run = ToolRunKind::JobRun,
         .tool =
             [](ToolServices& s) {
                 return ToolResult(Excel_HAPAG(s.dialogs, s.openChosen, s.outputs));
             },
         .counts = countsOf<HapagResult>},
        {.carrier = Carrier::MSC,
         .job = std::nullopt,
         .run = ToolRunKind::OwnFailures,
         .tool =
             [](ToolServices& s) {
                 // MSC returns a variant of its own; visit takes out whichever alternative it
                 // holds and wraps that in a ToolResult. A result other than UnrecordedConversion
                 // is counted as zero by this entry.
                 return std::visit([](auto result) { return ToolResult(result); },
                                   MSC(s.dialogs, s.openChosen, s.outputs));
             },
         .counts = countsOf<UnrecordedConversion>},
    };
    return tools;
}

}  // namespace ratedesk
