// Replays malformed packages: the zip, XML and renamed files of the shared
// corpus's broken/ folder, and the fuzzer's seed corpus. Each is read or
// rejected with a WorkbookError; nothing crashes, hangs or runs out of memory
// (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/workbook/corpus/CorpusSupport.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {
namespace {

namespace fs = std::filesystem;

const fs::path kBroken = corpus::kCorpus / "broken";
const fs::path kFuzzCorpus = fs::path(RATEDESK_SOURCE_DIR) / "fuzz" / "corpus" / "xlsx";

using corpus::readFile;

// The list feeds the parameterized suites below, so it is gathered while tests are registered,
// before any of them runs. A folder that does not exist gives an empty list rather than an
// exception.
std::vector<std::string> filesIn(const fs::path& dir, bool brokenPackagesOnly) {
    std::vector<std::string> names;
    if (!fs::is_directory(dir)) return names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // With brokenPackagesOnly set, a name must start with one of three prefixes:
        // zip_crc_mismatch.xlsx and renamed_xlsx_as.xls pass, and a file with another prefix is
        // left to others.
        if (brokenPackagesOnly && !name.starts_with("zip_") && !name.starts_with("xml_") &&
            !name.starts_with("renamed_xlsx"))
            continue;
        // Subfolders are passed over, not searched. The manifest has to be excluded by name for
        // the unfiltered listing, where no prefix test would drop it.
        if (entry.is_regular_file() && name != "MANIFEST.tsv") names.push_back(name);
    }
    // directory_iterator promises no order; sorting keeps the order of the test cases the same on
    // every machine.
    std::sort(names.begin(), names.end());
    return names;
}

// What we do with the broken files where the choice matters: "" means the
// file is read; otherwise the error must contain the text.
const std::map<std::string, std::string>& brokenVerdicts() {
    // Keys are exact file names, and values are matched as parts of the message. The test cases
    // come from the folder, not from here, so a row whose file is absent is not noticed, and a new
    // file without a row may end either way.
    static const std::map<std::string, std::string> table = {
        {"zip_bomb_3gib.xlsx", "inflates past 1 GiB"},
        {"zip_bomb_lying_sizes.xlsx", "inflates past the size its zip headers state"},
        {"zip_bomb_overlap.xlsx", "the zip container is broken"},
        {"zip_cd_points_to_other_entry.xlsx", "the zip container is broken"},
        {"zip_crc_mismatch.xlsx", "fails its CRC check"},
        {"zip_encrypted_flag.xlsx", "encrypted inside the zip"},
        {"zip_method_lzma.xlsx", "damaged workbook"},
        {"zip_duplicate_entry.xlsx", "two members"},
        {"zip_no_sheet1.xlsx", "is missing"},
        {"zip_no_workbook.xlsx", "is missing"},
        {"zip_not_ooxml.xlsx", "not a workbook"},
        {"zip_no_content_types.xlsx", ""},
        {"zip_backslash_names.xlsx", ""},
        {"xml_billion_laughs_sheet.xlsx", "refuses XML with a DOCTYPE"},
        {"xml_billion_laughs_sst.xlsx", "refuses XML with a DOCTYPE"},
        {"xml_xxe_sst.xlsx", "refuses XML with a DOCTYPE"},
        {"xml_deep_nesting.xlsx", "nests XML elements deeper"},
        {"xml_rel_path_traversal.xlsx", "points outside the package"},
        {"xml_missing_rel.xlsx", "rId99"},
        {"xml_number_garbage.xlsx", "which is not a number"},
        {"xml_row_col_zero.xlsx", "row number \"0\""},
        {"xml_sst_index_oob.xlsx", "names shared string 999999"},
        {"xml_cellref_beyond_limits.xlsx", "beyond the sheet limits"},
        {"xml_utf16_sheet.xlsx", ""},
        {"xml_whitespace_100mb.xlsx", ""},
        {"xml_dimension_max.xlsx", ""},
        {"xml_cell_at_XFD1048576.xlsx", ""},
        {"xml_unordered_duplicate_cells.xlsx", ""},
        {"renamed_xlsx_as.xls", ""},
    };
    return table;
}

class BrokenPackage : public testing::TestWithParam<std::string> {};

// Catches WorkbookError alone: an exception of another type leaves the body and GoogleTest counts
// it as a failure, even for a file without a verdict.
TEST_P(BrokenPackage, IsReadOrRejectedCleanly) {
    const std::string bytes = readFile(kBroken / GetParam());
    std::string error;
    // Stays empty when opening throws, because the assignment is never reached. That is how a file
    // that was read is told from one that was rejected.
    std::optional<Workbook> book;
    try {
        book = openWorkbookFromMemory(bytes);
    } catch (const WorkbookError& e) {
        error = e.what();
    }
    const auto it = brokenVerdicts().find(GetParam());
    if (it == brokenVerdicts().end()) return;  // either outcome is sound
    if (it->second.empty()) {
        EXPECT_TRUE(book) << error;
    } else {
        // A file that opens although it should be rejected fails here too: error is then empty,
        // and searching it for "fails its CRC check" gives npos.
        EXPECT_NE(error.find(it->second), std::string::npos) << "error: " << error;
    }
}

// GoogleTest takes only letters, digits and underscores in a parameter's name, so
// zip_encrypted_flag.xlsx becomes zip_encrypted_flag_xlsx. Names must also be unique: two files
// differing only in replaced characters, such as a-b and a_b, would clash. The cast is needed
// because isalnum is undefined for negative char values.
std::string safeName(const testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (const char c : info.param)
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, BrokenPackage, testing::ValuesIn(filesIn(kBroken, true)),
                         safeName);
// Without the corpus folder the list is empty, and GoogleTest would otherwise report a suite with
// no cases as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BrokenPackage);

// The verdict table proves only that these files open; this test checks what was read from them.
// Rows and columns count from zero, so cell(1, 0) is A2 and cell(2, 2) is C3.
TEST(BrokenPackages, ValuesOfTheReadableOnesSurvive) {
    RATEDESK_NEEDS_CORPUS(kBroken);
    const Workbook whitespace = openWorkbook(kBroken / "xml_whitespace_100mb.xlsx");
    EXPECT_EQ(whitespace.sheet(0).cell(0, 0), CellValue(1.0));
    EXPECT_EQ(whitespace.sheet(0).cell(1, 0), CellValue(2.0));
    const Workbook dimension = openWorkbook(kBroken / "xml_dimension_max.xlsx");
    EXPECT_EQ(dimension.sheet(0).rows(), 1u);
    EXPECT_EQ(dimension.sheet(0).cols(), 1u);
    EXPECT_EQ(dimension.sheet(0).cell(0, 0), CellValue(42.0));
    const Workbook unordered = openWorkbook(kBroken / "xml_unordered_duplicate_cells.xlsx");
    EXPECT_EQ(unordered.sheet(0).cell(2, 0), CellValue(1.0));
    EXPECT_EQ(unordered.sheet(0).cell(2, 2), CellValue(3.0));
    EXPECT_EQ(unordered.sheet(0).cell(0, 0), CellValue(11.0));  // the later A1
}

class FuzzSeed : public testing::TestWithParam<std::string> {};

// Seeds have no expected verdict: the workbook is discarded, and the test passes when the call
// returns or throws a WorkbookError.
TEST_P(FuzzSeed, IsReadOrRejectedCleanly) {
    const std::string bytes = readFile(kFuzzCorpus / GetParam());
    try {
        openWorkbookFromMemory(bytes);
    } catch (const WorkbookError&) {
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, FuzzSeed, testing::ValuesIn(filesIn(kFuzzCorpus, false)),
                         safeName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzSeed);

}  // namespace
}  // namespace ratedesk::workbook
