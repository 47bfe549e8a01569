#pragma once

// Reading back what the rate difference finder saved: values through our
// reader, marker fills through openpyxl.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/support/LinuxTools.h"
#include "tests/support/OpenpyxlView.h"

namespace ratedesk::test {

inline bool pythonHasOpenpyxl() {
    return kCanRunLinuxTools &&
           std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") == 0;
}

// The cells ("A2") of each workbook's first sheet that carry the solid red
// marker fill, foreground and background, by file name.
inline std::map<std::string, std::set<std::string>> redCells(
    const std::vector<std::filesystem::path>& files) {
    std::map<std::string, std::set<std::string>> red;
    for (const auto& file : files) {
        auto& cells = red[file.filename().string()];
        const nlohmann::json view = openpyxlView(file);
        for (auto it = view.begin(); it != view.end(); ++it) {
            const nlohmann::json& cell = it.value();  // [value, fg, bg, pattern]
            if (cell.at(3) == "solid" && cell.at(1) == "FFFF0000" && cell.at(2) == "FFFF0000")
                cells.insert(it.key());
        }
    }
    return red;
}

}  // namespace ratedesk::test
