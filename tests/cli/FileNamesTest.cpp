// File names as users give them: non-ASCII letters, spaces, and on Windows
// drive letters and backslashes. The name travels through the command line,
// the open of the source, the writes and renames of the outputs, and the
// printed record; every step must keep it whole.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandFolder.h"
#include "tests/support/ProgramRun.h"

namespace ratedesk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Names = std::vector<std::string>;

// Each run in a folder of its own below the test's root, named as a user names it.
class ConvertFileNames : public CommandFolder {
  protected:
    ConvertFileNames() : CommandFolder("hyundai") {}
};

// The names in folder, as UTF-8.
Names namesIn(const fs::path& folder) {
    Names names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(utf8Text(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// How the source is named on the command line.
enum class Given { ByName, AbsoluteGeneric, AbsoluteNative };

struct NameCase {
    std::string folder;
    std::string file;
    std::string stem;  // the file name up to its first dot: the outputs' and the record's name
};

const std::vector<NameCase> kNames = {
    {"plain", "HMM.2021.xls", "HMM"},
    // Latin letters of the ANSI code pages and a CJK one that none holds.
    {"donn\xc3\xa9"
     "es \xe6\x96\x87",
     "tarifs-\xc3\xa9t\xc3\xa9-\xe6\x96\x87.2021.xls", "tarifs-\xc3\xa9t\xc3\xa9-\xe6\x96\x87"},
};

TEST_F(ConvertFileNames, OutputsAppearBesideTheSourceUnderItsName) {
    int run = 0;
    json first;
    for (const NameCase& c : kNames)
        for (const Given given : {Given::ByName, Given::AbsoluteGeneric, Given::AbsoluteNative}) {
            const fs::path folder = root_ / std::to_string(run++) / utf8Path(c.folder);
            fs::create_directories(folder);
            const fs::path source = folder / utf8Path(c.file);
            fs::copy_file(fixtures_ / "hyundai_rates.xls", source);
            std::string argument;
            switch (given) {
                case Given::ByName:
                    argument = c.file;
                    break;
                // "C:/Users/..." on Windows
                case Given::AbsoluteGeneric:
                    argument = utf8Text(source.generic_u8string());
                    break;
                // "C:\Users\..." on Windows
                case Given::AbsoluteNative:
                    argument = utf8Text(fs::path(source).make_preferred());
                    break;
            }
            SCOPED_TRACE(argument);

            const ProgramRun converted = ratedesk({"convert", "hyundai", argument}, {.in = folder});
            ASSERT_EQ(converted.exitCode, 0) << converted.err;
            EXPECT_EQ(namesIn(folder),
                      (Names{c.file, c.stem + "_CubicValues.xls", c.stem + "_Filled.xls"}));
            const json out = json::parse(converted.out);
            EXPECT_TRUE(out.at("record").contains(c.stem)) << out;

            // What was written under that name reads back, the same as under the first.
            const ProgramRun dumped = ratedesk(
                {"dump", utf8Text(folder / utf8Path(c.stem + "_Filled.xls"))}, {.in = folder});
            ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
            const json sheet = json::parse(dumped.out).at("sheet");
            if (first.is_null()) {
                first = sheet;
                EXPECT_GT(first.at("rows").get<int>(), 1) << "the headings and the rates";
            }
            EXPECT_EQ(sheet, first);
        }
}

}  // namespace
}  // namespace ratedesk::test
