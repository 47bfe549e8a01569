/*
 * Converts many sheets in one command and reports on them together. isBatch looks at the raw
 * arguments to tell a batch from a single job; batchCommand then parses them, collects the sheets,
 * runs them and waits for the deliveries of their records. The outcomes are printed once, at the
 * end, as a table or as JSON lines. Results go to stdout while progress, notices and failures go
 * to stderr, so stdout can be piped into another program.
 */
#include "cli/BatchCommand.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/joblog/JobLog.h"
#include "app/jobs/BatchRun.h"
#include "app/system/Settings.h"
#include "cli/Arguments.h"
#include "cli/CliDialogs.h"
#include "cli/CommandJobLog.h"
#include "cli/Output.h"
#include "cli/Usage.h"
#include "template/OutputNames.h"
#include "workbook/Files.h"

namespace ratedesk::cli {

namespace {

constexpr std::string_view kRecursive = "--recursive";
constexpr std::string_view kJson = "--json";

// The words appear both in the table and as the JSON "outcome", so changing one changes what
// scripts read. With no default case, a compiler can warn when a new SheetState is not handled;
// until then it would read as skipped.
std::string_view stateName(SheetState state) {
    switch (state) {
        case SheetState::Converted:
            return "converted";
        case SheetState::Failed:
            return "failed";
        case SheetState::Skipped:
            break;
    }
    return "skipped";
}

// Causes and cell texts stay on their line of the table: line breaks are
// spaces there, and the rest that could act on the terminal escaped.
std::string onTableLine(std::string_view text) {
    std::string line;
    // Replaced one character at a time and before oneLine, so that oneLine no longer meets these
    // breaks: "a\r\nb" becomes "a", two spaces, "b".
    for (const char c : text) line += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    return oneLine(line);
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    // The separator depends on the text so far, not on the position: an empty first part leaves no
    // separator behind, while an empty last part still adds one.
    for (const std::string& p : parts) text += (text.empty() ? "" : std::string(separator)) + p;
    return text;
}

// Works in two passes, because a column's width is known only after the text of every row exists.
// The headings are the first row and so count towards the widths: "unresolved" keeps its column at
// least 10 wide.
void printTable(std::span<const SheetOutcome> outcomes, const BatchTotals& totals) {
    struct Row {
        std::vector<std::string> cells;
    };
    std::vector<Row> rows{{{"file", "carrier", "lines", "unresolved", "outcome", "outputs"}}};
    for (const SheetOutcome& o : outcomes) {
        std::string outcome(stateName(o.state));
        if (!o.cause.empty()) outcome += ": " + onTableLine(o.cause);
        if (!o.warnings.empty()) outcome += " (" + onTableLine(joined(o.warnings, "; ")) + ")";
        if (!o.namedApartFrom.empty())
            outcome += "; outputs named apart from those of " + onTableLine(o.namedApartFrom);
        std::vector<std::string> outputs;
        for (const std::string& out : o.outputs) outputs.emplace_back(lastPathComponent(out));
        // Only a converted sheet has counts to show. The others get "-", which keeps them apart
        // from a converted sheet with 0 unresolved lines.
        const bool counted = o.state == SheetState::Converted;
        rows.push_back(
            {{onTableLine(o.path), o.carrier.empty() ? "-" : onTableLine(o.carrier),
              counted ? std::to_string(o.lines) : "-", counted ? std::to_string(o.unresolved) : "-",
              outcome, outputs.empty() ? "-" : onTableLine(joined(outputs, ", "))}});
    }
    // The outcome and outputs columns run to the end of the line.
    std::vector<std::size_t> widths(4, 0);
    for (const Row& row : rows)
        for (std::size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::max(widths[c], row.cells[c].size());
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            line += row.cells[c];
            // Leaves before the padding, so no line ends in spaces.
            if (c + 1 == row.cells.size()) break;
            const std::size_t width = c < widths.size() ? widths[c] : 0;
            // The sizes are unsigned, so the comparison must come before the subtraction. The
            // outcome column has no measured width and gets 0 here, which would otherwise wrap to
            // a huge count; it is followed by just the two spaces below. In a column 10 wide,
            // "lines" gets 5 spaces and then those two.
            line += std::string(width > row.cells[c].size() ? width - row.cells[c].size() : 0, ' ');
            line += "  ";
        }
        std::cout << line << '\n';
    }
    std::cout << totals.converted << " converted, " << totals.failed << " failed, "
              << totals.skipped << " skipped; " << totals.lines << " lines, " << totals.unresolved
              << " unresolved\n";
}

// Prints one object per outcome and then the totals, which are printed even when there are no
// outcomes. deliveries is read by the index of the outcome, so it needs an entry for each one,
// empty when there is nothing to tell.
void printJsonLines(std::span<const SheetOutcome> outcomes,
                    const std::vector<std::string>& deliveries, const BatchTotals& totals) {
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const SheetOutcome& o = outcomes[i];
        nlohmann::json line{
            {"file", o.path},
            {"carrier", o.carrier.empty() ? nlohmann::json() : nlohmann::json(o.carrier)},
            {"outcome", std::string(stateName(o.state))}};
        // Readers must expect these two keys to be missing, not 0, for a sheet that did not
        // convert. "outputs" and "warnings" are written for every sheet, as empty lists if need
        // be.
        if (o.state == SheetState::Converted) {
            line["lines"] = o.lines;
            line["unresolved"] = o.unresolved;
        }
        if (!o.cause.empty()) line["cause"] = o.cause;
        line["outputs"] = o.outputs;
        if (!o.namedApartFrom.empty()) line["named_apart_from"] = o.namedApartFrom;
        line["warnings"] = o.warnings;
        if (!o.recordPath.empty()) line["path"] = o.recordPath;
        line["record"] = o.record;
        if (!deliveries[i].empty()) line["delivery"] = deliveries[i];
        printJsonLine(line);
    }
    printJsonLine({{"totals",
                    {{"sheets", outcomes.size()},
                     {"converted", totals.converted},
                     {"failed", totals.failed},
                     {"skipped", totals.skipped},
                     {"lines", totals.lines},
                     {"unresolved", totals.unresolved}}}});
}

}  // namespace

bool isBatch(std::span<const std::string_view> args) {
    std::size_t paths = 0;
    for (const std::string_view arg : args) {
        if (arg == kRecursive || arg == kJson) return true;
        if (arg.starts_with("--")) continue;
        ++paths;
        std::error_code error;
        // A status that is not a directory, as for a missing path, just counts as one path. A
        // single mistyped name is therefore not a batch by itself.
        if (std::filesystem::is_directory(
                workbook::fileStatus(workbook::fileSystemPath(arg), error)))
            return true;
    }
    return paths > 1;
}

int batchCommand(std::string_view carrierName, std::span<const std::string_view> args) {
    BatchOptions options;
    // For the automatic name, options.carrier stays unset; a name that matches no carrier is
    // refused before any sheet is looked at.
    if (carrierName != kAutomatic) {
        options.carrier = carrierOfCommand(carrierName);
        if (!options.carrier) return usageError("unknown carrier " + std::string(carrierName));
    }
    constexpr ToolOption kOptions[] = {
        {kRecursive, "", "folders at every depth, not one level"},
        {kJson, "", "one JSON object per sheet a line, then the totals"},
    };
    // Stays outside the try: UsageError is a std::runtime_error, so the handler below would catch
    // it and return 1 instead of letting it reach main, which exits 2.
    const Arguments parsed = parseArguments(args, kOptions);
    const bool recursive = parsed.has(kRecursive);
    const bool json = parsed.has(kJson);
    std::vector<std::string> paths;
    for (const std::string_view path : parsed.positional) {
        if (path.empty()) return usageError("an empty file name");
        paths.emplace_back(path);
    }
    // Reached by "convert auto --json", for example: isBatch accepts a batch option alone, without
    // any path.
    if (paths.empty()) return usageError("convert needs FILE or FOLDER");

    // Entries that cannot be read are rows of the table, not usage errors.
    const BatchSheets found = collectSheets(paths, recursive);
    try {
        const Settings settings = Settings::load();
        const auto log = openCommandJobLog(settings);
        CliDialogs unused({}, std::cerr);
        JobEnvironment env = makeJobEnvironment(*log, unused, settings);
        // A line each time a sheet is done; starts alone say little.
        options.progress = [reported = std::size_t(-1)](const BatchProgress& p) mutable {
            if (p.done == reported) return;
            reported = p.done;
            std::cerr << "ratedesk convert: " << p.done << " of " << p.total << " sheets done";
            if (!p.running.empty()) {
                std::cerr << "; converting ";
                for (std::size_t i = 0; i < p.running.size(); ++i)
                    std::cerr << (i ? ", " : "") << oneLine(lastPathComponent(p.running[i]));
            }
            std::cerr << '\n' << std::flush;
        };
        options.notice = [](const std::string& text) {
            std::cerr << "ratedesk convert: " << oneLine(text) << '\n' << std::flush;
        };
        std::vector<SheetOutcome> outcomes = runBatch(found, env, options);
        // One wait for the whole batch, as a single job waits for its record.
        const std::vector<std::string> deliveries =
            waitForDeliveries(*log, outcomes, std::chrono::seconds(5));
        const BatchTotals totals = batchTotals(outcomes);
        if (json)
            printJsonLines(outcomes, deliveries, totals);
        else
            printTable(outcomes, totals);
        std::cout << std::flush;
        // Only failed sheets set the exit code: 3 converted, 2 skipped and 0 failed returns 0.
        return totals.failed == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "ratedesk convert: " << onTableLine(e.what()) << '\n';
        return 1;
    }
}

}  // namespace ratedesk::cli
