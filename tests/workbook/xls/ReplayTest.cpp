// Replays damaged and fuzzed files: each is read or refused with a
// WorkbookError; never a crash, hang or other exception (this runs in the
// ASan+UBSan build too). Sources: the shared corpus's broken/ files of .xls
// origin (the zip ones are replayed with the OOXML reader) and the fuzzer's
// seed corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/workbook/corpus/CorpusSupport.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {
namespace {

namespace fs = std::filesystem;

using corpus::readFile;

bool isZip(const std::string& bytes) { return bytes.starts_with("PK"); }

std::vector<std::string> filesIn(const fs::path& dir, bool skipZip) {
    std::vector<std::string> paths;
    if (!fs::is_directory(dir)) return {"(absent) " + dir.string()};
    for (const auto& entry : fs::directory_iterator(dir)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || ext == ".tsv" || ext == ".py") continue;
        if (skipZip && isZip(readFile(entry.path()))) continue;
        paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

class Replay : public testing::TestWithParam<std::string> {};

TEST_P(Replay, IsReadOrRefusedWithAWorkbookError) {
    if (GetParam().starts_with("(absent) ")) RATEDESK_NEEDS_CORPUS(GetParam().substr(9));
    const std::string bytes = readFile(GetParam());
    try {
        const Workbook book = openWorkbookFromMemory(bytes);
        // Whatever was read must be readable cell by cell.
        for (std::size_t i = 0; i < book.sheetCount(); ++i) {
            const Sheet& sheet = book.sheet(i);
            if (sheet.rows() > 0 && sheet.cols() > 0)
                (void)sheet.view(sheet.rows() - 1, sheet.cols() - 1);
        }
    } catch (const WorkbookError& error) {
        EXPECT_FALSE(std::string(error.what()).empty());
    }
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
    std::string name = fs::path(info.param).filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Broken, Replay,
                         testing::ValuesIn(filesIn(corpus::kCorpus / "broken", true)), testName);
INSTANTIATE_TEST_SUITE_P(
    FuzzSeeds, Replay,
    testing::ValuesIn(filesIn(fs::path(RATEDESK_SOURCE_DIR) / "fuzz/corpus/xls", false)), testName);

}  // namespace
}  // namespace ratedesk::workbook
