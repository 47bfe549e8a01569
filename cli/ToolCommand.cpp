/*
 * Runs the commands that stand for entries of the tool table. toolCommand finds the entry by the
 * command alone or with the name after it, reads the arguments by that entry's own files and
 * options, and then starts a batch, a dry run or one job through runTool. File arguments reach the
 * tool as answers to its file dialogs, options through ToolServices. Results go to stdout as JSON;
 * boxes, progress and causes go to stderr.
 */
#include "cli/ToolCommand.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/joblog/JobLog.h"
#include "app/jobs/BatchRun.h"
#include "app/jobs/ToolTable.h"
#include "app/system/Settings.h"
#include "cli/Arguments.h"
#include "cli/BatchCommand.h"
#include "cli/CliDialogs.h"
#include "cli/CommandJobLog.h"
#include "cli/Output.h"
#include "cli/Usage.h"
#include "dialogs/Boxes.h"
#include "robot/input/PlatformInput.h"
#include "robot/input/RecordingInput.h"
#include "routines/RateDifferenceTool.h"
#include "template/OutputNames.h"
#include "workbook/Files.h"
#include "workbook/Workbook.h"

namespace ratedesk::cli {

namespace {

// What a result tells beyond its record.
void addResultDetails(nlohmann::json& out, const ToolResult& result) {
    const auto unresolvedJson = [](const std::vector<UnresolvedText>& texts) {
        nlohmann::json list = nlohmann::json::array();
        for (const UnresolvedText& t : texts)
            list.push_back({{"text", t.text}, {"count", t.count}});
        return list;
    };
    std::visit(
        [&](const auto& r) {
            // Compiled only for result types that have an unresolved member; for the others the
            // visit does nothing. A new result type with such a member is covered without a change
            // here.
            if constexpr (requires { r.unresolved; })
                out["unresolved"] = unresolvedJson(r.unresolved);
        },
        result);
}

// Positional arguments answer the file dialogs; options are those of the entry.
struct ParsedArguments {
    std::vector<std::string> files;
    std::map<std::string, std::string, std::less<>> options;
};

std::string commandText(const ToolEntry& entry) {
    return std::string(entry.command) +
           (entry.commandName.empty() ? "" : " " + std::string(entry.commandName));
}

// usage names the command in the usage errors.
ParsedArguments parseToolArguments(const ToolEntry& entry, std::span<const std::string_view> args,
                                   std::string_view usage) {
    Arguments parsed = parseArguments(args, entry.options);
    requirePositional(parsed, entry.files, usage);
    // The options are moved out of parsed, so below this line only its positional arguments may be
    // used. Those are views and are copied into strings, which frees the result from the lifetime
    // of args.
    ParsedArguments result{.files = {}, .options = std::move(parsed.options)};
    for (const std::string_view file : parsed.positional) {
        if (file.empty()) throw UsageError("an empty file name");
        result.files.emplace_back(file);
    }
    return result;
}

// "1366x768"; none for anything else.
std::optional<ScreenSize> parseScreen(std::string_view text) {
    const auto number = [](std::string_view digits) -> std::optional<int> {
        // At most five digits keep the value at 99999 or less, so the multiplication below cannot
        // overflow.
        if (digits.empty() || digits.size() > 5) return std::nullopt;
        int value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        // Zero counts as no number, so "0x768" gives no screen.
        return value > 0 ? std::optional(value) : std::nullopt;
    };
    // Split at the first x: "1366x768x2" leaves "768x2" as the height, which fails at its x.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = number(text.substr(0, x));
    const auto height = number(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return ScreenSize{*width, *height};
}

// feed --dry-run: the robot runs against the recording backend and prints
// its plan, one action a line, then {"count": N}. Nothing is typed and
// nothing recorded in the job log: no CargoWise screen took the values.
int feedDryRun(const ToolEntry& entry, ParsedArguments& parsed) {
    std::optional<ScreenSize> screen;
    if (const auto given = parsed.options.find("--screen"); given != parsed.options.end()) {
        screen = parseScreen(given->second);
        if (!screen) return usageError("--screen needs WxH, such as 1366x768");
    }
    try {
        // The real input is opened only to learn the screen size. With --screen it is not touched,
        // so a plan can be made where opening it would fail.
        if (!screen) screen = openPlatformInput()->screenSize();
    } catch (const std::exception& e) {
        std::cerr << "ratedesk feed: " << oneLine(e.what())
                  << "; give --screen WxH to plan for a screen\n";
        return 1;
    }
    std::vector<RobotAction> plan;
    // The factory holds screen and plan by reference, so both are declared before the robot and
    // outlive it.
    RobotEnvironment robot([&] { return std::make_unique<RecordingInput>(*screen, plan); }, {});
    CliDialogs dialogs(parsed.files, std::cerr);
    ToolServices services{.dialogs = dialogs, .robot = robot, .options = parsed.options};
    std::optional<ToolResult> result;
    std::string cause;
    try {
        // Called directly and not through runTool, so neither a job environment nor a job log is
        // needed.
        result = entry.tool(services);
    } catch (const std::exception& e) {
        cause = e.what();
    }
    // Printed after a failure too, which shows the actions planned up to that point.
    for (const RobotAction& action : plan) printJsonLine(actionJson(action));
    // The pointer is null when the tool threw and also when it returned another kind of result;
    // the second case has no cause and is reported as "no count".
    if (const auto* fed = result ? std::get_if<RateFeedingResult>(&*result) : nullptr) {
        printJsonLine({{"count", fed->typedCount}});
        return 0;
    }
    // The box lines the real run shows, then the cause.
    dialogs.showBox(BoxKind::Error, kErrorBoxTitle, kErrorBoxText);
    std::cerr << "ratedesk feed: " << oneLine(cause.empty() ? "no count" : cause) << '\n';
    return 1;
}

// "convert auto FILE": the converter whose layout FILE has, and the
// workbook read to tell; none, with the reasons on stderr, when no carrier or
// several fit.
struct RecognisedEntry {
    // A reference and not a copy: toolCommand keeps the entry's address after this struct is gone,
    // so the entry must not be a temporary.
    const ToolEntry& entry;
    workbook::Workbook book;
};

std::optional<RecognisedEntry> recognisedEntry(const std::string& file) {
    // Filled both when no carrier is settled on and when reading throws, so the two share one
    // message below.
    std::string cause;
    try {
        workbook::Workbook book = workbook::openWorkbook(workbook::fileSystemPath(file));
        const Recognition recognition = recognise(book, lastPathComponent(file));
        if (const auto carrier = recognition.carrier())
            return RecognisedEntry{converterEntry(*carrier), std::move(book)};
        cause = recognition.explanation();
    } catch (const std::exception& e) {
        cause = e.what();
    }
    std::cerr << "ratedesk convert auto: " << oneLine(file) << ": " << oneLine(cause) << '\n';
    return std::nullopt;
}

}  // namespace

bool isToolCommand(std::string_view command) {
    // Entries with an empty command are skipped, or an empty command text would match them.
    for (const ToolEntry& entry : toolTable())
        if (!entry.command.empty() && entry.command == command) return true;
    return false;
}

int toolCommand(std::string_view command, std::span<const std::string_view> args) {
    // Looked up without a name first; null means that the first argument has to supply the name.
    const ToolEntry* entry = commandEntry(command, "");
    bool automatic = false;
    if (entry == nullptr) {
        // "convert NAME ...": the name picks the entry.
        if (args.empty())
            return usageError(std::string(command) + " needs a CARRIER (known: " + convertNames() +
                              ")");
        const std::string_view name = args[0];
        automatic = command == "convert" && name == kAutomatic;
        // For auto the first declared carrier's entry only lends its argument rules; the
        // recognised one replaces it before a job runs.
        entry = automatic ? &converterEntry(carrierDeclarations().front().carrier)
                          : commandEntry(command, name);
        if (entry == nullptr)
            return usageError("unknown carrier " + std::string(name) +
                              " (known: " + convertNames() + ")");
        args = args.subspan(1);
        // Decided before the arguments are parsed, because a batch reads them itself. The name
        // goes along, and it may be "auto".
        if (command == "convert" && isBatch(args)) return batchCommand(name, args);
    }
    // "convert auto" stands in with a converter's arguments: they are the
    // same for every carrier.
    ParsedArguments parsed = parseToolArguments(
        *entry, args, automatic ? "convert " + std::string(kAutomatic) : commandText(*entry));
    OpenChosen openChosen = openChosenWorkbook;
    if (automatic) {
        auto recognised = recognisedEntry(parsed.files.front());
        if (!recognised) return 1;
        // entry points at the entry the reference names, not into recognised, so it stays valid
        // after this block. The workbook, however, is moved out on the next line and must not be
        // read from recognised again.
        entry = &recognised->entry;
        openChosen = handingOver(parsed.files.front(), std::move(recognised->book));
    }
    // The tool is tested as well because feedDryRun calls it without going through runTool.
    if (entry->id == ToolId::RateFeeding && entry->tool) {
        const bool dryRun = parsed.options.contains("--dry-run");
        if (parsed.options.contains("--screen") && !dryRun)
            return usageError("--screen is for --dry-run: a run types on the screen it finds");
        if (dryRun) return feedDryRun(*entry, parsed);
    }
    if (const auto report = parsed.options.find("--report");
        entry->id == ToolId::RateDifference && report != parsed.options.end()) {
        // No job for a page that cannot be saved.
        try {
            checkReportTarget(report->second);
        } catch (const std::exception& e) {
            std::cerr << "ratedesk " << command << ": " << oneLine(e.what()) << '\n';
            return 1;
        }
    }

    try {
        const Settings settings = Settings::load();
        // The log, the dialogs and the settings are made before the job environment built from
        // them and live until the block ends.
        const auto log = openCommandJobLog(settings);
        CliDialogs dialogs(parsed.files, std::cerr);
        JobEnvironment env = makeJobEnvironment(*log, dialogs, settings);
        RobotEnvironment robot;
        robot.setProgress([](long long typed, long long total) {
            // Progress goes to stderr, so that stdout carries only the JSON object, and is flushed
            // to be seen during a long run.
            std::cerr << "ratedesk feed: " << typed << " of " << total << " values typed\n"
                      << std::flush;
        });
        // The options and the opener are given away here, after the checks above have read them;
        // nothing below may use parsed.options or openChosen.
        ToolServices services{.dialogs = dialogs,
                              .robot = robot,
                              .options = std::move(parsed.options),
                              .openChosen = std::move(openChosen)};
        const JobOutcome outcome = runTool(*entry, env, services);
        nlohmann::json out;
        if (entry->job) out["path"] = outcome.path;
        out["record"] = outcome.record;
        if (outcome.result) addResultDetails(out, *outcome.result);
        // With a journal id the log is asked how the delivery stands; without one the reason for
        // not keeping the record takes its place. When there is neither, "delivery" is left out.
        if (outcome.journalId != 0)
            out["delivery"] = deliveryText(*log, outcome.journalId, std::chrono::seconds(5));
        else if (!outcome.recordProblem.empty())
            out["delivery"] = "not kept: " + outcome.recordProblem;
        // Printed before success is looked at, so a failed job gives its object too, with the
        // cause following on stderr.
        printJsonLine(out);
        if (!outcome.recordProblem.empty())
            std::cerr << "ratedesk: the job record is not kept: " << oneLine(outcome.recordProblem)
                      << '\n';
        // A record that could not be kept does not fail the command: the exit code follows the job
        // alone.
        if (outcome.succeeded) return 0;
        std::cerr << oneLine(outcome.cause) << '\n';
        return 1;
    } catch (const std::exception& e) {
        // Only the job log itself can end up here: runTool lets nothing escape.
        std::cerr << "ratedesk " << command << ": " << oneLine(e.what()) << '\n';
        return 1;
    }
}

}  // namespace ratedesk::cli
