#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/ImportCheck.h"

namespace ratedesk::check {

// The CubicValues workbook that belongs to a Filled one under the converters'
// names, when it exists beside it: HMM_Filled.xls -> HMM_CubicValues.xls,
// msc_Filled.xlsx -> msc_Cubicval.xlsx, HMM_Filled_updated.xls ->
// HMM_CubicValues_updated.xls.
std::optional<std::string> cubicValuesBeside(std::string_view filledPath);

struct CheckedFiles {
    std::string filledPath;
    std::optional<std::string> cubicValuesPath;  // given, or found beside
    std::vector<Problem> problems;
};

// Reads the workbooks (UTF-8 paths) and checks them. The CubicValues path,
// when not given, is looked for beside the Filled one. Throws WorkbookError
// when a workbook cannot be read.
CheckedFiles checkFiles(std::string_view filledPath,
                        std::optional<std::string_view> cubicValuesPath,
                        const workbook::CalendarDate& today);

}  // namespace ratedesk::check
