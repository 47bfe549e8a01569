// A few real .xls files from the shared corpus, read by path (not copied):
// what Excel and other writers actually produce, beyond hand-built records.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "tests/workbook/corpus/CorpusSupport.h"
#include "workbook/Workbook.h"

namespace ratedesk::workbook {
namespace {

namespace fs = std::filesystem;

struct RealFile {
    const char* file;
    const char* what;
    std::size_t rows, cols;
    std::size_t row, col;
    CellValue value;
    DateSystem dateSystem;
};

// Test output shows a case by its file, not as bytes.
void PrintTo(const RealFile& f, std::ostream* os) { *os << f.file << " (" << f.what << ")"; }

class RealXls : public testing::TestWithParam<RealFile> {};

TEST_P(RealXls, ReadsTheKnownCell) {
    const RealFile& f = GetParam();
    const fs::path path = corpus::kCorpus / "files" / f.file;
    RATEDESK_NEEDS_CORPUS(path);
    const Workbook book = openWorkbook(path);
    const Sheet& sheet = book.sheet(0);
    EXPECT_EQ(sheet.rows(), f.rows);
    EXPECT_EQ(sheet.cols(), f.cols);
    EXPECT_EQ(sheet.cell(f.row, f.col), f.value);
    EXPECT_EQ(book.dateSystem(), f.dateSystem);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, RealXls,
    testing::Values(
        // Dates stay serial numbers, in the book's own system.
        RealFile{"calamine__date.xls", "BIFF8 date", 3, 2, 0, 0, 44197.0, DateSystem::Excel1900},
        RealFile{"calamine__date_1904.xls", "BIFF8 1904 date", 3, 2, 0, 0, 42735.0,
                 DateSystem::Excel1904},
        // Excel 95 errors from formulas; text in Mac Roman.
        RealFile{"sheetjs__biff5_ErrorTypes.xls", "BIFF5 error", 14, 10, 2, 0, "#DIV/0!",
                 DateSystem::Excel1900},
        // Excel 95 with Windows-1251: a no-break space from 0xA0.
        RealFile{"sheetjs__biff5_numfmt_1_russian.xls", "BIFF5 cp1251", 14, 6, 2, 4,
                 "1\xC2\xA0"
                 "234\xC2\xA0"
                 "568",
                 DateSystem::Excel1900},
        // A bare BIFF2 stream; the formula's text comes from its STRING record.
        RealFile{"sheetjs__crlf_CRLFX5_2.XLS", "BIFF2", 2, 2, 1, 1, "abc\r\ndef",
                 DateSystem::Excel1900}),
    [](const testing::TestParamInfo<RealFile>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
}  // namespace ratedesk::workbook
