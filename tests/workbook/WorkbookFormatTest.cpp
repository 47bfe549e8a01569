#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/Processes.h"
#include "workbook/Workbook.h"

namespace ratedesk::workbook {
namespace {

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Rules that accept OOXML only must see the container, not the file name.
TEST(WorkbookFormat, ComesFromTheContentNotTheExtension) {
    const std::filesystem::path writer = RATEDESK_FIXTURES_DIR "/writer";
    EXPECT_EQ(openWorkbook(writer / "dump_sample.xls").format(), WorkbookFormat::Xls);
    EXPECT_EQ(openWorkbook(writer / "dump_sample.xlsx").format(), WorkbookFormat::Xlsx);
    EXPECT_EQ(openWorkbookFromMemory(fileBytes(writer / "dump_sample.xls")).format(),
              WorkbookFormat::Xls);

    const auto renamed =
        std::filesystem::temp_directory_path() /
        ("ratedesk_legacy_named_" + std::to_string(ratedesk::test::processId()) + ".xlsx");
    std::filesystem::copy_file(writer / "dump_sample.xls", renamed,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(openWorkbook(renamed).format(), WorkbookFormat::Xls);
    std::filesystem::remove(renamed);
}

}  // namespace
}  // namespace ratedesk::workbook
