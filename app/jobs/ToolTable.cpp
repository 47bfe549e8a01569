#include "app/jobs/ToolTable.h"

#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <utility>

#include "app/jobs/JobHistory.h"
#include "app/jobs/JobRecords.h"
#include "robot/feeding/RateFeedingRobot.h"
#include "template/ConversionError.h"
#include "tools/HapagTool.h"
#include "tools/HsudTool.h"
#include "tools/HyundaiTool.h"
#include "tools/MscTool.h"
#include "tools/OoclTool.h"
#include "tools/RateDifferenceTool.h"

namespace ratedesk {

namespace {

// The rows hold spans, which do not own their elements, so these arrays must live as long as the
// program. A local or temporary array in a row would leave its span dangling.
constexpr std::string_view kOneFile[] = {"FILE"};
constexpr std::string_view kOldAndNew[] = {"OLD", "NEW"};
constexpr ToolOption kCompareOptions[] = {
    {"--report", "FILE.html", "also write the rate changes as one HTML page"}};
constexpr ToolOption kFeedOptions[] = {
    {"--dry-run", "", "print the plan, one JSON object a line, instead of acting"},
    {"--screen", "WxH", "the screen the dry run plans for (default: this screen)"},
};

// Gives nothing when the option was not passed, which is also the case for a run from a button,
// where the map is empty. The map's transparent comparison lets it be searched by string_view
// without building a string.
std::optional<std::string> optionValue(const ToolServices& services, std::string_view name) {
    const auto found = services.options.find(name);
    if (found == services.options.end()) return std::nullopt;
    return found->second;
}

// Shared by the OOCL and HSUD rows, whose success records carry the same four values: file name,
// line count and the two lists of mismatches.
nlohmann::json mismatchRecord(std::string_view start, std::string_view end,
                              const MismatchResult& result) {
    return mismatchSuccessRecord(start, end, result.fileName, result.lineCount,
                                 result.polMismatches, result.podMismatches);
}

const std::vector<ToolEntry>& entries() {
    static const std::vector<ToolEntry> table{
        {.id = ToolId::Hyundai,
         .title = "Hyundai converter",
         .button = "btnHyundai",
         .tooltip = "Excel automation for Hyundai",
         .job = Job{.pathPrefix = "Job_Details/Excel_Automation/Hyundai/",
                    .success = recordOf<HyundaiResult>(
                        [](std::string_view start, std::string_view end, const HyundaiResult& r) {
                            return hyundaiSuccessRecord(start, end, r.elapsedSeconds, r.outputBase,
                                                        r.lineCount);
                        }),
                    .failure = converterFailureRecord},
         .run = ToolRunKind::JobRun,
         .command = "convert",
         .commandName = "hyundai",
         .files = kOneFile,
         .options = {},
         .tool =
             [](ToolServices& s) {
                 return ToolResult(Excel_Hyunday(s.dialogs, {}, s.openChosen, s.outputs));
             }},
        {.id = ToolId::OOCL,
         .title = "OOCL converter",
         .button = "btnOOCL",
         .tooltip = "Excel automation for OOCL",
         .job = Job{.pathPrefix = "Job_Details/Excel_Automation/OOCL/",
                    .success = recordOf<OoclResult>(mismatchRecord),
                    .failure = converterFailureRecord},
         .run = ToolRunKind::JobRun,
         .command = "convert",
         .commandName = "oocl",
         .files = kOneFile,
         .options = {},
         .tool =
             [](ToolServices& s) {
                 return ToolResult(Excel_OOCL(s.dialogs, s.openChosen, s.outputs));
             }},
        {.id = ToolId::HSUD,
         .title = "HSUD converter",
         .button = "btnHSUD",
         .tooltip = "Excel automation for HSUD",
         .job = Job{.pathPrefix = "Job_Details/Excel_Automation/HSUD/",
                    .success = recordOf<HsudResult>(mismatchRecord),
                    .failure = converterFailureRecord},
         .run = ToolRunKind::JobRun,
         .command = "convert",
         .commandName = "hsud",
         .files = kOneFile,
         .options = {},
         .tool =
             [](ToolServices& s) {
                 return ToolResult(Excel_HSUD(s.dialogs, s.openChosen, s.outputs));
             }},
        {.id = ToolId::HAPAG,
         .title = "HAPAG converter",
         .button = "btnHAPAG",
         .tooltip = "Excel automation for HAPAG",
         .job = Job{.pathPrefix = "Job_Details/Excel_Automation/HAPAG/",
                    .success = recordOf<HapagResult>(
                        [](std::string_view start, std::string_view end, const HapagResult& r) {
                            return hapagSuccessRecord(start, end, r.fileName, r.lineCount);
                        }),
                    .failure = converterFailureRecord},
         .run = ToolRunKind::JobRun,
         .command = "convert",
         .commandName = "hapag",
         .files = kOneFile,
         .options = {},
         .tool =
             [](ToolServices& s) {
                 return ToolResult(Excel_HAPAG(s.dialogs, s.openChosen, s.outputs));
             }},
        {.id = ToolId::MSC,
         .title = "MSC converter",
         .button = "btnMSC",
         .tooltip = "Excel automation for MSC",
         .job = std::nullopt,
         .run = ToolRunKind::OwnFailures,
         .command = "convert",
         .commandName = "msc",
         .files = kOneFile,
         .options = {},
         .tool =
             [](ToolServices& s) {
                 return std::visit([](auto result) { return ToolResult(result); },
                                   MSC(s.dialogs, s.openChosen, s.outputs));
             }},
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
    return table;
}

}  // namespace

std::span<const ToolEntry> toolTable() { return entries(); }

// Works on a copy, so toolEntry, commandEntry and toolUsage go on seeing the shared rows without
// the provided routines. Callers that need a provided routine must run the entry from the returned
// vector, and keep that vector alive while they use it.
std::vector<ToolEntry> toolTableWith(std::span<const ProvidedRoutine> provided) {
    std::vector<ToolEntry> table = entries();
    for (const ProvidedRoutine& routine : provided) {
        // An id that matches no row is ignored, and if the same id is provided twice the later
        // routine wins.
        for (ToolEntry& entry : table)
            if (entry.id == routine.id) entry.tool = routine.tool;
    }
    return table;
}

const ToolEntry& toolEntry(ToolId id) {
    for (const ToolEntry& entry : entries())
        if (entry.id == id) return entry;
    // Each ToolId has a row at present, so this is reached only if an enumerator is added without
    // one.
    throw std::logic_error("a tool without an entry in the tool table");
}

const ToolEntry* commandEntry(std::string_view command, std::string_view commandName) {
    // Both parts must match exactly, including case: "convert" with "msc" finds a row, "compare"
    // with any name finds none. Rows with an empty command are passed over, otherwise two empty
    // texts would match the coordinate checker.
    for (const ToolEntry& entry : entries())
        if (!entry.command.empty() && entry.command == command && entry.commandName == commandName)
            return &entry;
    return nullptr;
}

OpenChosen handingOver(std::string path, std::optional<workbook::Workbook> read) {
    // The workbook sits behind a shared pointer so that copies of the returned callable share one
    // slot. It is then handed over once in total, not once for each copy.
    auto kept = std::make_shared<std::optional<workbook::Workbook>>(std::move(read));
    return [path = std::move(path), kept](std::string_view chosen) {
        // Paths are compared as text, so the same file spelled differently is simply opened from
        // disk.
        if (!*kept || chosen != path) return openChosenWorkbook(chosen);
        workbook::Workbook book = std::move(**kept);
        // Moving out of an optional leaves it engaged. Without the reset, a second open of the
        // same path would receive the moved-from workbook instead of reading the file again.
        kept->reset();
        return book;
    };
}

JobOutcome runTool(const ToolEntry& entry, JobEnvironment& env, ToolServices& services) {
    if (!entry.tool) {
        JobOutcome outcome;
        outcome.cause = std::string(entry.title) + ": " + std::string(kNotAvailableText);
        try {
            env.dialogs.showBox(BoxKind::Information, entry.title, kNotAvailableText);
        } catch (...) {
            outcome.cause += "; the box could not be shown: " + currentCause();
        }
        return outcome;
    }
    const auto call = [&] { return entry.tool(services); };
    switch (entry.run) {
        case ToolRunKind::JobRun: {
            if (!entry.job) throw std::logic_error("a recorded tool without a job");
            // The files its dialogs answered go to the job's history.
            RecordingDialogs recording(services.dialogs);
            ToolServices recorded{.dialogs = recording,
                                  .robot = services.robot,
                                  .options = services.options,
                                  .openChosen = services.openChosen,
                                  .outputs = services.outputs};
            return runJob(
                *entry.job, env, [&] { return entry.tool(recorded); },
                [&](const JobOutcome& outcome) {
                    return jobHistory(entry, recording.chosen(), outcome);
                });
        }
        case ToolRunKind::OwnFailures:
            return runUnrecorded(env, call);
        case ToolRunKind::OwnWindow:
            break;
    }
    // The window's own failures are not the main window's to report, but
    // they must not end the program either.
    JobOutcome outcome;
    try {
        outcome.result = call();
        outcome.succeeded = true;
    } catch (...) {
        outcome.cause = currentCause();
        std::cerr << "ratedesk: " << entry.title << ": " << outcome.cause << std::endl;
    }
    return outcome;
}

std::string toolUsage() {
    std::string usage;
    for (const ToolEntry& entry : entries()) {
        // Tools that have only a button, such as the coordinate checker, get no usage line.
        if (entry.command.empty()) continue;
        std::string line = "ratedesk " + std::string(entry.command);
        if (!entry.commandName.empty()) line += " " + std::string(entry.commandName);
        for (const std::string_view file : entry.files) line += " " + std::string(file);
        for (const ToolOption& option : entry.options) {
            // An option with a value becomes "[--screen WxH]", a flag just "[--dry-run]".
            line += " [" + std::string(option.name);
            if (!option.valueName.empty()) line += " " + std::string(option.valueName);
            line += "]";
        }
        std::string about(entry.title);
        // Marks tools whose runs leave no record, as in "MSC converter, no record".
        if (!entry.job) about += ", no record";
        if (!entry.tool) about += " (" + std::string(kNotAvailableText) + ")";
        // Pads the command to 44 characters so the descriptions line up. "ratedesk convert hyundai
        // FILE" has 29 and gets 15 spaces; the compare line has 45 and gets the single space that
        // keeps it apart from its description.
        usage +=
            "  " + line + std::string(line.size() < 44 ? 44 - line.size() : 1, ' ') + about + "\n";
        for (const ToolOption& option : entry.options)
            usage += "      " + std::string(option.name) + "  " + std::string(option.help) + "\n";
    }
    return usage;
}

std::string convertNames() {
    std::string names;
    // The separator goes in front of each name but the first, giving "hyundai, oocl, hsud, hapag,
    // msc".
    for (const ToolEntry& entry : entries())
        if (entry.command == "convert")
            names += (names.empty() ? "" : ", ") + std::string(entry.commandName);
    return names;
}

}  // namespace ratedesk
