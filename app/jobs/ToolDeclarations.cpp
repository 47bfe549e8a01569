#include <stdexcept>
#include <utility>

#include "app/jobs/CarrierTools.h"
#include "app/jobs/JobRecords.h"
#include "app/jobs/ToolTable.h"
#include "robot/feeding/RateFeedingRobot.h"
#include "routines/RateDifferenceTool.h"

namespace ratedesk {

namespace {

constexpr std::string_view kOneFile[] = {"FILE"};
constexpr std::string_view kOldAndNew[] = {"OLD", "NEW"};
constexpr ToolOption kCompareOptions[] = {
    {"--report", "FILE.html", "also write the rate changes as one HTML page"}};
constexpr ToolOption kFeedOptions[] = {
    {"--dry-run", "", "print the plan, one JSON object a line, instead of acting"},
    {"--screen", "WxH", "the screen the dry run plans for (default: this screen)"},
};

std::optional<std::string> optionValue(const ToolServices& services, std::string_view name) {
    const auto found = services.options.find(name);
    if (found == services.options.end()) return std::nullopt;
    return found->second;
}

// A declared carrier's converter: its declaration and the tool table's part of it.
ToolEntry converterOf(const CarrierDeclaration& declared) {
    for (const CarrierTool& tool : carrierTools()) {
        if (tool.carrier != declared.carrier) continue;
        return {.id = declared.carrier,
                .title = std::string(declared.title) + " converter",
                .button = declared.button,
                .tooltip = declared.tooltip,
                .job = tool.job,
                .run = tool.run,
                .command = "convert",
                .commandName = declared.command,
                .files = kOneFile,
                .options = {},
                .tool = tool.tool,
                .counts = tool.counts};
    }
    throw std::logic_error("the carrier " + std::string(declared.title) +
                           " has no tool in app/jobs/CarrierTools.cpp");
}

std::vector<ToolEntry> declaredEntries() {
    std::vector<ToolEntry> table;
    for (const CarrierDeclaration& declared : carrierDeclarations())
        table.push_back(converterOf(declared));
    std::vector<ToolEntry> others{
        {.id = ToolId::RateDifference,
         .title = "Rate difference finder",
         .button = "BNotify",
         .tooltip = "Rate Difference Finder RPA",
         .job = Job{.pathPrefix = "Job_Details/Ratesheet_Updates/",
                    .success = recordOf<RateDifferenceResult>([](std::string_view start,
                                                                 std::string_view end,
                                                                 const RateDifferenceResult& r) {
                        return rateDifferenceSuccessRecord(start, end, r.oldFileName,
                                                           r.differences);
                    }),
                    .failure = converterFailureRecord},
         .run = ToolRunKind::JobRun,
         .command = "compare",
         .commandName = "",
         .files = kOldAndNew,
         .options = kCompareOptions,
         .tool =
             [](ToolServices& s) {
                 return ToolResult(comp(s.dialogs, {.path = optionValue(s, "--report")}));
             }},
        {.id = ToolId::RateFeeding,
         .title = "Rate feeding robot",
         .button = "Bcargo",
         .tooltip = "Cargowise Rate Feeding RPA",
         .job =
             Job{.pathPrefix = "Job_Details/CargoWise_Automation/",
                 .success = recordOf<RateFeedingResult>(
                     [](std::string_view start, std::string_view end, const RateFeedingResult& r) {
                         return rateFeedingSuccessRecord(start, end, r.typedCount);
                     }),
                 .failure = rateFeedingFailureRecord},
         .run = ToolRunKind::JobRun,
         .command = "feed",
         .commandName = "",
         .files = kOneFile,
         .options = kFeedOptions,
         .tool = [](ToolServices& s) { return ToolResult(CargoWiseRPA(s.dialogs, s.robot)); }},
        {.id = ToolId::CoordinateChecker,
         .title = "Coordinate checker",
         .button = "xyz",
         .tooltip = "Cargowise coordinate checker",
         .job = std::nullopt,
         .run = ToolRunKind::OwnWindow,
         .command = "",
         .commandName = "",
         .files = {},
         .options = {},
         .tool = {}},
    };
    for (ToolEntry& entry : others) table.push_back(std::move(entry));
    return table;
}

const std::vector<ToolEntry>& entries() {
    static const std::vector<ToolEntry> table = declaredEntries();
    return table;
}

}  // namespace

std::span<const ToolEntry> toolTable() { return entries(); }

std::vector<ToolEntry> toolTableWith(std::span<const ProvidedRoutine> provided) {
    std::vector<ToolEntry> table = entries();
    for (const ProvidedRoutine& routine : provided) {
        for (ToolEntry& entry : table)
            if (entry.id == routine.id) entry.tool = routine.tool;
    }
    return table;
}

const ToolEntry& toolEntry(ToolId id) {
    for (const ToolEntry& entry : entries())
        if (entry.id == id) return entry;
    throw std::logic_error("a tool without an entry in the tool table");
}

const ToolEntry* commandEntry(std::string_view command, std::string_view commandName) {
    for (const ToolEntry& entry : entries())
        if (!entry.command.empty() && entry.command == command && entry.commandName == commandName)
            return &entry;
    return nullptr;
}

const ToolEntry& converterEntry(Carrier carrier) { return toolEntry(carrier); }

}  // namespace ratedesk
