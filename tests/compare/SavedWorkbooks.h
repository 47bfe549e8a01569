#pragma once

// Reading back what the rate difference finder saved: values through our
// reader, marker fills through openpyxl.

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/LinuxTools.h"

namespace ratedesk::test {

inline bool pythonHasOpenpyxl() {
    return kCanRunLinuxTools &&
           std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") == 0;
}

// The cells ("A2") of each workbook's first sheet that carry the solid red
// marker fill, foreground and background. openpyxl goes by the extension
// and refuses ".xls" names, unless handed a stream.
inline std::map<std::string, std::set<std::string>> redCells(
    const std::vector<std::filesystem::path>& files) {
    const std::string script = R"(
import sys, openpyxl
for name in sys.argv[1:]:
    ws = openpyxl.load_workbook(open(name, 'rb')).worksheets[0]
    print(' '.join(c.coordinate for row in ws.iter_rows() for c in row
                   if c.fill.patternType == 'solid' and c.fill.fgColor.rgb == 'FFFF0000'
                   and c.fill.bgColor.rgb == 'FFFF0000'))
)";
    std::string command = "/usr/bin/python3 -c " + shellWord(script);
    for (const auto& file : files) command += " " + shellWord(file.string());
    std::FILE* pipe = openCommand(command);
    if (pipe == nullptr) throw std::runtime_error("cannot run python3");
    std::string output;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    if (closeCommand(pipe) != 0) throw std::runtime_error("openpyxl failed: " + command);
    // One line per file, its red cells separated by spaces.
    std::map<std::string, std::set<std::string>> red;
    std::istringstream lines(output);
    for (const auto& file : files) {
        std::string line, cell;
        std::getline(lines, line);
        std::istringstream cells(line);
        auto& set = red[file.filename().string()];
        while (cells >> cell) set.insert(cell);
    }
    return red;
}

}  // namespace ratedesk::test
