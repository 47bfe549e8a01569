/*
 * Compares two Filled workbooks and prints what changed between them, as text lines or as one JSON
 * object, with an optional HTML report. Wrong arguments are thrown as UsageError before any
 * workbook is read; later failures are caught, printed to stderr and returned as 1. The report is
 * written after the changes are printed, so a failed write still leaves the full list on stdout.
 * The closing summary goes to stderr and stays out of the JSON.
 */
#include "cli/ChangesCommand.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "changes/ChangeFiles.h"
#include "changes/ChangeTexts.h"
#include "changes/ChangesReport.h"
#include "cli/Arguments.h"
#include "cli/Output.h"
#include "template/OutputNames.h"
#include "template/RateTemplate.h"
#include "workbook/Files.h"
#include "workbook/WorkbookError.h"
#include "workbook/writer/ReplacingFile.h"

namespace ratedesk::cli {

namespace {

using changes::ChangeKind;
using changes::ConversionLine;

constexpr ToolOption kChangesOptions[] = {
    {"--json", "", ""},
    {"--report", "FILE.html", ""},
};

// Numbers stay JSON numbers instead of becoming text. A value that is not a double must hold a
// string, since std::get throws otherwise.
nlohmann::json cellJson(const workbook::CellValue& value) {
    if (const auto* number = std::get_if<double>(&value)) return *number;
    return std::get<std::string>(value);
}

// The caller must pass the date system of the workbook the line came from, because a day number
// means different days in each: 44197 is 2021-01-01 in the 1900 system and 2025-01-02 in the 1904
// one. A side without a line becomes null.
nlohmann::json lineJson(const std::optional<ConversionLine>& line, workbook::DateSystem dates) {
    if (!line) return nullptr;
    return {{"row", line->filledRow},
            {"rate", cellJson(line->rate)},
            {"start", changes::dateText(line->cell(changes::kStartColumn), dates)},
            {"expiry", changes::dateText(line->cell(changes::kExpiryColumn), dates)}};
}

nlohmann::json changeJson(const changes::LaneChange& change,
                          const changes::ConversionChanges& all) {
    // At least one side must be set, as before is dereferenced without a check. The lane is
    // described from the new line when there is one, otherwise from the old.
    const ConversionLine& line = change.after ? *change.after : *change.before;
    nlohmann::json lane = nlohmann::json::object();
    for (const std::size_t column : changes::kLaneColumns)
        if (!workbook::isEmpty(line.cell(column)))
            lane[std::string(kTemplateHeadings[column])] = cellJson(line.cell(column));
    nlohmann::json out = {{"kind", changes::changeKindName(change.kind)},
                          {"lane", lane},
                          {"old", lineJson(change.before, all.oldDates)},
                          {"new", lineJson(change.after, all.newDates)}};
    // Written as null when there is no value, so the key is present in every object and a missing
    // figure differs from 0.
    out["change"] = change.change ? nlohmann::json(*change.change) : nlohmann::json(nullptr);
    out["percent"] = change.percent ? nlohmann::json(*change.percent) : nlohmann::json(nullptr);
    return out;
}

nlohmann::json countsJson(const changes::ConversionChanges& all) {
    nlohmann::json counts = nlohmann::json::object();
    // Going through a fixed list gives every kind listed a key, whether or not it occurs among the
    // changes. A new ChangeKind has to be added here to be counted.
    for (const ChangeKind kind :
         {ChangeKind::RateUp, ChangeKind::RateDown, ChangeKind::RateChanged, ChangeKind::Validity,
          ChangeKind::NewLane, ChangeKind::DroppedLane})
        counts[std::string(changes::changeKindName(kind))] = all.count(kind);
    return counts;
}

nlohmann::json sideJson(const changes::ConversionFiles& files) {
    return {{"filled", files.filledPath},
            {"cubic_values", files.cubicValuesPath},
            {"lines", files.conversion.lines.size()}};
}

// The page may not replace one of the four workbooks it is made from.
void refuseReportOverInputs(const std::string& report, const changes::ComparedFiles& compared) {
    const auto target = workbook::fileSystemPath(report);
    for (const std::string* input : {&compared.before.filledPath, &compared.before.cubicValuesPath,
                                     &compared.after.filledPath, &compared.after.cubicValuesPath})
        if (workbook::sameFile(target, workbook::fileSystemPath(*input)))
            throw std::runtime_error("the report " + report + " would replace " + *input +
                                     ", which it is made from");
}

}  // namespace

int changesCommand(std::span<const std::string_view> args) {
    const Arguments parsed = parseArguments(args, kChangesOptions);
    const std::vector<std::string_view>& files = parsed.positional;
    // files[2] is read only when there are more than two names. With a.xls b.xls c.xls the message
    // names c.xls; further names are not mentioned.
    if (files.size() != 2)
        throw UsageError(files.size() < 2 ? "changes needs OLD_FILLED NEW_FILLED"
                                          : "extra argument " + std::string(files[2]) +
                                                " (changes takes OLD_FILLED NEW_FILLED)");
    for (const std::string_view file : files)
        if (file.empty()) throw UsageError("an empty file name");
    std::optional<std::string> report;
    if (const auto value = parsed.value("--report")) {
        // An empty value can still be passed in quotes, and is refused here before the comparison
        // starts.
        if (value->empty()) throw UsageError("--report needs FILE.html");
        report = std::string(*value);
    }
    try {
        const changes::ComparedFiles compared = changes::compareFiles(files[0], files[1]);
        const changes::ConversionChanges& all = compared.changes;
        if (report) refuseReportOverInputs(*report, compared);
        if (parsed.has("--json")) {
            nlohmann::json list = nlohmann::json::array();
            for (const changes::LaneChange& change : all.changes)
                list.push_back(changeJson(change, all));
            printJsonLine({{"carrier", changes::carrierText(all.carrier)},
                           {"old", sideJson(compared.before)},
                           {"new", sideJson(compared.after)},
                           {"counts", countsJson(all)},
                           {"changes", std::move(list)}});
        } else {
            for (const changes::LaneChange& change : all.changes)
                std::cout << oneLine(changes::changeLine(change, all)) << '\n';
        }
        if (report) {
            try {
                workbook::replaceFile(workbook::fileSystemPath(*report),
                                      changes::changesReport(lastPathComponent(files[0]),
                                                             lastPathComponent(files[1]), all));
            } catch (const workbook::WorkbookError&) {
                // Replaces the workbook error with one that names the report. The outer handler
                // prints it and returns 1; exceptions of other types go there unchanged.
                throw std::runtime_error("cannot write the report " + *report);
            }
        }
        std::cerr << "ratedesk changes: " << changes::carrierText(all.carrier) << ", "
                  << all.oldLines << " -> " << all.newLines
                  << " lines: " << changes::countsText(all) << '\n';
        // Finding changes is not a failure: 0 means the comparison and any report succeeded,
        // however many lanes differ.
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "ratedesk changes: " << oneLine(e.what()) << '\n';
        return 1;
    }
}

}  // namespace ratedesk::cli
