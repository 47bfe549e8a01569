#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "routines/ToolResult.h"
#include "workbook/CellValue.h"

namespace ratedesk {

// Record paths: a prefix, the machine id and "/".
inline constexpr std::string_view loginPathPrefix = "Login_Details/";
std::string recordPath(std::string_view prefix, std::string_view machineId);

// Start and end are timestamp text. Counts go in as JSON integers, the
// elapsed time as a JSON number, cell values with their cell type.

nlohmann::json loginRecord(std::string_view loginTime, std::string_view user);

// {"<member of outputBase>": {"Status": "Success", ..., "Number Of Lines": n}}
nlohmann::json hyundaiSuccessRecord(std::string_view start, std::string_view end,
                                    double elapsedSeconds, std::string_view outputBase,
                                    long long lineCount);

// OOCL and HSUD: file name, lines processed and the two mismatch counts.
nlohmann::json mismatchSuccessRecord(std::string_view start, std::string_view end,
                                     std::string_view fileName, long long lineCount,
                                     long long polMismatches, long long podMismatches);

nlohmann::json hapagSuccessRecord(std::string_view start, std::string_view end,
                                  std::string_view fileName, long long lineCount);

// {"<old file cut at '.'>": {"Start", "End", "Status": "Successfull",
// "Updates": {"1": {...}, "2": {...}}}}
nlohmann::json rateDifferenceSuccessRecord(std::string_view start, std::string_view end,
                                           std::string_view oldFileName,
                                           const std::vector<RateDifferenceEntry>& differences);

// "Lines processed" is typedCount + 3.
nlohmann::json rateFeedingSuccessRecord(std::string_view start, std::string_view end,
                                        long long typedCount);

// {"Status": "Fail", "Process Ended at": end, "Error": "Couldnt find the correct excel file "}
nlohmann::json converterFailureRecord(std::string_view end);
// {"Status": "Fail", "End": end}
nlohmann::json rateFeedingFailureRecord(std::string_view end);

nlohmann::json cellJson(const workbook::CellValue& value);

}  // namespace ratedesk
