#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "tests/support/LinuxTools.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

namespace ratedesk::test {

// openpyxl's view of the first sheet of file, as another reader of our
// outputs: {"A1": [value, fgColor, bgColor, patternType], ...} for each cell
// with a value or a fill. openpyxl goes by the extension and refuses ".xls"
// names unless handed a stream, so it gets one.
inline nlohmann::json openpyxlView(const std::filesystem::path& file) {
    const std::string script = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).worksheets[0]
out = {}
for row in ws.iter_rows():
    for c in row:
        f = c.fill
        if c.value is None and f.patternType is None:
            continue
        out[c.coordinate] = [c.value, f.fgColor.rgb, f.bgColor.rgb, f.patternType]
print(json.dumps(out))
)";
    const TempFolder scratch;
    const ProgramRun run = runProgram("/usr/bin/python3", {"-c", script, file.string()},
                                      scratch.path(), {}, scratch.path());
    if (run.exitCode != 0)
        throw std::runtime_error("openpyxl failed on " + file.string() + ": " + run.err);
    return nlohmann::json::parse(run.out);
}

}  // namespace ratedesk::test
