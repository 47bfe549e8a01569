/*
 * Runs the check of a filled workbook for the command line. Everything wrong with the arguments is
 * settled before the try block, so it leaves as a UsageError; what fails later becomes one line on
 * stderr and exit code 1. Inside the block the order matters: settle which CubicValues workbook is
 * read, refuse a report path that would hit an input, check, print the problems, write the page,
 * and only then print the counts.
 */
#include "cli/CheckCommand.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "check/CheckFiles.h"
#include "check/ImportCheckReport.h"
#include "cli/Arguments.h"
#include "cli/Output.h"
#include "output/Saving.h"
#include "template/OutputNames.h"
#include "workbook/Files.h"
#include "workbook/WorkbookError.h"
#include "workbook/writer/ReplacingFile.h"

namespace ratedesk::cli {

namespace {

constexpr ToolOption kCheckOptions[] = {
    {"--json", "", ""},
    {"--today", "YYYY-MM-DD", ""},
    {"--report", "FILE.html", ""},
};

nlohmann::json problemJson(const check::Problem& problem) {
    // An empty cell name becomes JSON null, so a reader need not tell "" from a real cell.
    const std::string cell = check::cellNameOf(problem);
    return {{"sheet", problem.sheet},
            {"cell", cell.empty() ? nlohmann::json(nullptr) : nlohmann::json(cell)},
            {"severity", check::severityName(problem.severity)},
            {"message", problem.message}};
}

// An old page stays whole until the new one is complete on the disk.
void writePage(const std::string& path, const std::string& page) {
    try {
        workbook::replaceFile(workbook::fileSystemPath(path), page);
    } catch (const workbook::WorkbookError& e) {
        // Rethrown with the path in front, so that the handler in checkCommand says which file
        // could not be written and not only why.
        throw std::runtime_error("cannot write the report " + path + ": " + e.what());
    }
}

}  // namespace

int checkCommand(std::span<const std::string_view> args) {
    const Arguments parsed = parseArguments(args, kCheckOptions);
    const std::vector<std::string_view>& files = parsed.positional;
    if (files.empty()) throw UsageError("check needs FILLED [CUBICVALUES]");
    if (files.size() > 2)
        throw UsageError("extra argument " + std::string(files[2]) +
                         " (check takes FILLED [CUBICVALUES])");
    for (const std::string_view file : files)
        if (file.empty()) throw UsageError("an empty file name");
    const bool json = parsed.has("--json");
    std::optional<workbook::CalendarDate> today;
    // The assignment inside the condition keeps the parsed date, and an empty result ends in the
    // usage error. Without the option today stays empty and localToday() fills in at the check.
    if (const auto value = parsed.value("--today"))
        if (!(today = check::parseIsoDate(*value)))
            throw UsageError("--today needs a date YYYY-MM-DD, not " + std::string(*value));
    std::optional<std::string> report;
    if (const auto value = parsed.value("--report")) {
        if (value->empty()) throw UsageError("--report needs FILE.html");
        report = std::string(*value);
    }

    try {
        // The page never replaces a workbook it reads, by any name or link.
        const std::optional<std::string> cubicValues = files.size() > 1
                                                           ? std::optional(std::string(files[1]))
                                                           : check::cubicValuesBeside(files[0]);
        if (report) {
            std::vector<std::string> inputs{std::string(files[0])};
            if (cubicValues) inputs.push_back(*cubicValues);
            // A CubicValues workbook found beside the filled one is guarded like one named on the
            // command line. This has to run before the page is written; the span views the single
            // report path as a list of one.
            refuseOverwriting(inputs, std::span(&*report, 1));
        }
        // The optional string is turned into an optional view of it, so cubicValues has to live
        // until the call returns.
        const check::CheckedFiles checked = check::checkFiles(
            files[0], cubicValues ? std::optional<std::string_view>(*cubicValues) : std::nullopt,
            today.value_or(check::localToday()));
        // Printed before the page is written: when saving the report fails, the problems are
        // already on stdout, though the counts are then missing.
        for (const check::Problem& problem : checked.problems) {
            if (json)
                printJsonLine(problemJson(problem));
            else
                std::cout << oneLine(check::problemLine(problem)) << '\n';
        }
        if (report)
            writePage(*report,
                      check::importCheckReport(lastPathComponent(checked.filledPath),
                                               checked.cubicValuesPath
                                                   ? lastPathComponent(*checked.cubicValuesPath)
                                                   : std::string_view(),
                                               checked.problems));
        // Whatever is not an error counts as a warning: 5 problems with 2 errors print "2 errors,
        // 3 warnings".
        const std::size_t errors = check::errorCount(checked.problems);
        std::cerr << "ratedesk check: " << errors << (errors == 1 ? " error, " : " errors, ")
                  << checked.problems.size() - errors
                  << (checked.problems.size() - errors == 1 ? " warning" : " warnings")
                  << (checked.cubicValuesPath ? " (with " + oneLine(*checked.cubicValuesPath) + ")"
                                              : std::string(" (no CubicValues workbook found: "
                                                            "rates not checked)"))
                  << '\n';
        // Warnings alone keep the exit code at 0.
        return errors == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "ratedesk check: " << oneLine(e.what()) << '\n';
        return 1;
    }
}

}  // namespace ratedesk::cli
