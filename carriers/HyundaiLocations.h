#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "workbook/CellValue.h"

namespace ratedesk {

// Sheet codes of the Hyundai sheets and the CargoWise codes that replace
// them in the Filled Origin column.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kHyundaiLocationCodes{
    {
        {"CNSHA", "CNSGH"},
        {"CNTAO", "CNQDG"},
        {"CNDLC", "CNDAL"},
        {"CNFOC", "CNFZG"},
        {"CNNAH", "CNSHG"},
        {"CNSWA", "CNSTG"},
        {"CNXMN", "CNXAM"},
        {"CNCGO", "CNZGZ"},
    }};

namespace hyundai {

// The last whitespace-separated word of a routing text (the Via location);
// empty when the text holds no word.
std::string_view lastWord(std::string_view text);

// The port of column C with a sheet code replaced by its CargoWise code;
// anything else unchanged.
workbook::CellValue originOf(const workbook::CellValue& port);

}  // namespace hyundai

}  // namespace ratedesk
