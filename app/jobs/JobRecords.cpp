/*
 * Builds the JSON for the job log as plain functions without shared state: each takes finished
 * values and returns an object, and recordPath makes the path it goes under. Times arrive as text,
 * so nothing here reads a clock. Two success records wrap their fields in an outer object named
 * after a file, the others are flat. Key and status spellings differ between the builders, so a
 * reader of the log must match each one exactly, trailing spaces included.
 */
#include "app/jobs/JobRecords.h"

#include "template/OutputNames.h"

namespace ratedesk {

using nlohmann::json;

// The prefix must bring its own closing '/': "Login_Details/" and "pc1" give "Login_Details/pc1/".
std::string recordPath(std::string_view prefix, std::string_view machineId) {
    std::string path(prefix);
    path += machineId;
    path += '/';
    return path;
}

// A cell with the text "12" stays a JSON string, a numeric cell becomes a JSON number. A value
// holding neither type makes std::get throw.
json cellJson(const workbook::CellValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::get<double>(value);
}

// Each inner pair starts with a string, which makes nlohmann read the braces as an object and not
// as an array.
json loginRecord(std::string_view loginTime, std::string_view user) {
    return {{"login_time", loginTime}, {"User", user}};
}

json hyundaiSuccessRecord(std::string_view start, std::string_view end, double elapsedSeconds,
                          std::string_view outputBase, long long lineCount) {
    // The output base has its name cut at the first '.' already; the folder
    // may hold dots of its own, so only the last component counts.
    return {{lastPathComponent(outputBase),
             {{"Status", "Success"},
              {"Process Started at", start},
              {"Process Ended at", end},
              {"Execution Time ", elapsedSeconds},
              {"Number Of Lines", lineCount}}}};
}

json mismatchSuccessRecord(std::string_view start, std::string_view end, std::string_view fileName,
                           long long lineCount, long long polMismatches, long long podMismatches) {
    return {{"Status", "Success"},
            {"Process Started at", start},
            {"Process Ended at", end},
            {"File Name ", fileName},
            {"Number Of Lines Processed", lineCount},
            {"Location mismatches",
             {{"Port Of Loading", polMismatches}, {"Port Of Destination", podMismatches}}}};
}

json hapagSuccessRecord(std::string_view start, std::string_view end, std::string_view fileName,
                        long long lineCount) {
    return {{"Status", "Success"},
            {"Process Started at", start},
            {"Process Ended at", end},
            {"File Name ", fileName},
            {"Number Of Lines Processed", lineCount}};
}

json rateDifferenceSuccessRecord(std::string_view start, std::string_view end,
                                 std::string_view oldFileName,
                                 const std::vector<RateDifferenceEntry>& differences) {
    // Starting from object() makes an empty list of differences come out as {} rather than null.
    json updates = json::object();
    for (std::size_t i = 0; i < differences.size(); ++i) {
        const RateDifferenceEntry& d = differences[i];
        // Keys count from 1. The object sorts them as text, so "10" comes before "2".
        updates[std::to_string(i + 1)] = {{"Origin", cellJson(d.origin)},
                                          {"Destination", cellJson(d.destination)},
                                          {"Cubic_Value", cellJson(d.cubicValue)},
                                          {"Old_Rate", cellJson(d.oldRate)},
                                          {"New_Rate", cellJson(d.newRate)}};
    }
    return {{converterFileName(oldFileName),
             {{"Start", start}, {"End", end}, {"Status", "Successfull"}, {"Updates", updates}}}};
}

// A typedCount of 10 is logged as 13, and 0 as 3.
json rateFeedingSuccessRecord(std::string_view start, std::string_view end, long long typedCount) {
    return {{"Status", "Successfull"},
            {"Start", start},
            {"End", end},
            {"Lines processed", typedCount + 3}};
}

// Needs no start time, so it can be built even for a job that failed before its start was taken.
json converterFailureRecord(std::string_view end) {
    return {{"Status", "Fail"},
            {"Process Ended at", end},
            {"Error", "Couldnt find the correct excel file "}};
}

json rateFeedingFailureRecord(std::string_view end) { return {{"Status", "Fail"}, {"End", end}}; }

}  // namespace ratedesk
