/*
 * Prints one JSON object for a workbook: its header, with the dump of one sheet added under
 * "sheet". Wrong options throw a UsageError before the file is opened; a failure to read it or to
 * find the sheet gives one line on stderr and exit code 1.
 */
#include "cli/DumpCommand.h"

#include <charconv>
#include <iostream>
#include <optional>
#include <string>

#include "cli/Arguments.h"
#include "cli/Output.h"
#include "dump/SheetDump.h"
#include "template/OutputNames.h"
#include "workbook/Files.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::cli {

namespace {

constexpr ToolOption kDumpOptions[] = {
    {"--sheet", "N", ""},
    {"--sheet-name", "NAME", ""},
    {"--summary", "", ""},
};
constexpr std::string_view kDumpFiles[] = {"FILE"};
constexpr std::string_view kSheetChoices[] = {"--sheet", "--sheet-name"};

std::size_t sheetNumber(std::string_view value) {
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // from_chars stops at the first character that is no digit, so "2x" is caught by the end
    // check. An empty value, "-1" and a number too large for size_t are caught by ec.
    if (ec != std::errc() || end != value.data() + value.size())
        throw UsageError("--sheet needs a sheet number from 0");
    return n;
}

}  // namespace

int dumpCommand(std::span<const std::string_view> args) {
    const Arguments parsed = parseArguments(args, kDumpOptions);
    requirePositional(parsed, kDumpFiles, "dump");
    requireAtMostOne(parsed, kSheetChoices);
    const std::string_view file = parsed.positional.front();
    const std::optional<std::string_view> sheetName = parsed.value("--sheet-name");
    std::optional<std::size_t> sheetIndex;
    if (const auto number = parsed.value("--sheet")) sheetIndex = sheetNumber(*number);
    const bool summary = parsed.has("--summary");

    try {
        const workbook::Workbook book = workbook::openWorkbook(workbook::fileSystemPath(file));
        nlohmann::json out = workbook::dumpHeader(book);
        // At most one of the two options got through above; with neither, sheet 0 is taken.
        const std::size_t index = sheetName ? book.sheetIndex(*sheetName) : sheetIndex.value_or(0);
        // A workbook without sheets gives null only when no sheet was asked for; an explicit
        // request still goes to dumpSheet.
        if (book.sheetCount() > 0 || sheetIndex || sheetName)
            out["sheet"] = workbook::dumpSheet(book, index, !summary);
        else
            out["sheet"] = nullptr;
        printJsonLine(out);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "ratedesk dump: " << oneLine(e.what()) << '\n';
        return 1;
    }
}

}  // namespace ratedesk::cli
