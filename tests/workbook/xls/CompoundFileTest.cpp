// The compound-file layer, through the public reader: a stream found by name,
// read from the FAT or the mini stream, and every way a chain can lie.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/workbook/xls/XlsBuilder.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook::xls::test {
namespace {

// One sheet "S" with A1 = 42; padded to the given stream size.
std::string workbookStream(std::size_t padTo) {
    std::string stream = WorkbookStream().sheet("S", record(0x0203, cell(0, 0) + f64(42))).bytes();
    stream.resize(std::max(stream.size(), padTo), '\0');
    return stream;
}

double a1(const Workbook& book) { return std::get<double>(book.sheet(0).cell(0, 0)); }

TEST(CompoundFile, ReadsTheWorkbookStreamFromTheFatAndFromTheMiniStream) {
    for (const std::size_t size : {std::size_t{200}, std::size_t{3000}, std::size_t{5000}}) {
        const Workbook book = openWorkbookFromMemory(compoundFile(workbookStream(size)).bytes);
        EXPECT_EQ(book.sheetNames(), std::vector<std::string>{"S"}) << size;
        EXPECT_EQ(a1(book), 42.0) << size;
    }
}

TEST(CompoundFile, FindsTheStreamWhateverTheCaseOfItsName) {
    for (const std::u16string_view name : {u"WORKBOOK", u"workbook", u"Book", u"BOOK"})
        EXPECT_EQ(a1(openWorkbookFromMemory(compoundFile(workbookStream(5000), name).bytes)), 42.0);
}

TEST(CompoundFile, WithoutAWorkbookStreamIsNotAWorkbook) {
    EXPECT_THROW(openWorkbookFromMemory(compoundFile(workbookStream(5000), u"Wxrkbook").bytes),
                 NotAWorkbook);
}

TEST(CompoundFile, AnEncryptedPackageStreamIsAnEncryptedWorkbook) {
    EXPECT_THROW(
        openWorkbookFromMemory(compoundFile(std::string(5000, 'x'), u"EncryptedPackage").bytes),
        EncryptedWorkbook);
}

// Each case damages a well-formed 5000-byte (FAT) or 3000-byte (mini) file.
struct Fault {
    const char* name;
    std::size_t streamSize;
    void (*damage)(CompoundFileImage&);
};

// Test output shows a case by its name, not as bytes.
void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name << " (" << f.streamSize << "-byte stream)";
}

class CompoundFileFault : public testing::TestWithParam<Fault> {};

TEST_P(CompoundFileFault, IsADamagedWorkbook) {
    CompoundFileImage image = compoundFile(workbookStream(GetParam().streamSize));
    GetParam().damage(image);
    EXPECT_THROW(openWorkbookFromMemory(image.bytes), DamagedWorkbook);
}

using Image = CompoundFileImage;
INSTANTIATE_TEST_SUITE_P(
    Faults, CompoundFileFault,
    testing::Values(
        // The stream's sectors are 3..12; the last links back to the first.
        Fault{"FatCycle", 5000, [](Image& f) { f.put32(Image::kFat + 4 * 12, 3); }},
        Fault{"FatSelfLoop", 5000, [](Image& f) { f.put32(Image::kFat + 4 * 4, 4); }},
        Fault{"ChainPastEndOfFile", 5000, [](Image& f) { f.put32(Image::kFat + 4 * 5, 100000); }},
        Fault{"ChainEndsEarly", 5000, [](Image& f) { f.put32(Image::kFat + 4 * 5, 0xFFFFFFFE); }},
        Fault{"StreamSizePastEndOfFile", 5000,
              [](Image& f) { f.put32(Image::kDirectory + 128 + 120, 0xFFFFFFF0); }},
        Fault{"FileCutInsideTheStream", 5000,
              [](Image& f) { f.bytes.resize(f.bytes.size() - 1000); }},
        Fault{"DirectoryLoops", 5000, [](Image& f) { f.put32(Image::kFat + 4 * 1, 1); }},
        Fault{"DirectoryPastEndOfFile", 5000, [](Image& f) { f.put32(0x30, 5000000); }},
        Fault{"FatSectorPastEndOfFile", 5000, [](Image& f) { f.put32(0x4C, 5000000); }},
        Fault{"DifatLoops", 5000,
              [](Image& f) {
                  // 110 FAT sectors claimed: the 110th is looked up in a DIFAT
                  // sector whose next link is itself.
                  f.put32(0x2C, 110);
                  for (int i = 1; i < 109; ++i) f.put32(0x4C + 4 * i, 0);
                  f.put32(0x44, 3);
                  f.put32(0x48, 1);
                  f.put32(3 * 512 + 512 + 0, 0);
                  f.put32(3 * 512 + 512 + 508, 3);
              }},
        Fault{"SectorSharedByTwoStructures", 5000, [](Image& f) { f.put32(0x30, 3); }},
        Fault{"MiniFatCycle", 3000, [](Image& f) { f.put32(Image::kMiniFat + 4 * 46, 0); }},
        Fault{"MiniChainPastTheMiniStream", 3000,
              [](Image& f) { f.put32(Image::kMiniFat + 4 * 10, 60000); }},
        Fault{"MiniStreamPastEndOfFile", 3000,
              [](Image& f) { f.put32(Image::kDirectory + 116, 90000); }},
        Fault{"HeaderOnly", 5000, [](Image& f) { f.bytes.resize(512); }},
        Fault{"FirstEntryIsNotTheRoot", 5000,
              [](Image& f) { f.bytes[Image::kDirectory + 66] = 1; }}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

TEST(CompoundFile, ADirectoryTreeThatLoopsStillFindsTheStream) {
    CompoundFileImage image = compoundFile(workbookStream(5000));
    // The root's child names itself as both siblings.
    image.put32(Image::kDirectory + 128 + 68, 1);
    image.put32(Image::kDirectory + 128 + 72, 1);
    EXPECT_EQ(a1(openWorkbookFromMemory(image.bytes)), 42.0);
}

TEST(CompoundFile, AHeaderClaimingHugeFatCountUsesTheSectorsPresent) {
    CompoundFileImage image = compoundFile(workbookStream(5000));
    image.put32(0x2C, 0x7FFFFFFF);
    // The first unused header slot holds FREESECT; the loop over DIFAT stops
    // there instead of reading 2^31 sectors.
    EXPECT_EQ(a1(openWorkbookFromMemory(image.bytes)), 42.0);
}

// From a file, the header is held to the file's size before any sector is
// read: a header that claims more sectors than the file has is refused, and
// of a file longer than its FAT can address only that part is read.
class CompoundFileOnDisk : public testing::Test {
  protected:
    std::filesystem::path save(const CompoundFileImage& image) const {
        const auto file = folder.path() / "book.xls";
        std::ofstream(file, std::ios::binary) << image.bytes;
        return file;
    }
    ratedesk::test::TempFolder folder;
};

TEST_F(CompoundFileOnDisk, AHeaderClaimingMoreSectorsThanTheFileHasIsRefusedUnread) {
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        std::string message;
    };
    // The image holds 13 sectors after its header (one FAT and one mini FAT
    // sector among them).
    const Case cases[] = {
        {"FAT", 0x2C, 1000, "the header claims 1000 FAT sectors, more than the 13 sectors"},
        {"DIFAT", 0x48, 14, "the header claims 14 DIFAT sectors, more than the 13 sectors"},
        {"mini FAT", 0x40, 0x7FFFFFFF, "the header claims 2147483647 mini FAT sectors"},
        {"all of them", 0x48, 12, "the header claims 14 FAT, DIFAT and mini FAT sectors"},
        {"directory", 0x30, 13, "the directory starts at sector 13, beyond the 13 sectors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompoundFileImage image = compoundFile(workbookStream(5000));
        ASSERT_EQ(image.bytes.size(), 14u * 512);
        image.put32(c.offset, c.value);
        try {
            openWorkbook(save(image));
            ADD_FAILURE() << "opened";
        } catch (const DamagedWorkbook& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(CompoundFileOnDisk, OnlyThePartItsFatAddressesIsRead) {
    const auto file = save(compoundFile(workbookStream(5000)));
    // Sparse: 256 MiB of nothing after a file whose one FAT sector
    // addresses 128 sectors.
    std::filesystem::resize_file(file, std::uint64_t{256} << 20);
    EXPECT_EQ(readWorkbookBytes(file).size(), (128u + 1) * 512);
    EXPECT_EQ(a1(openWorkbook(file)), 42.0);
}

}  // namespace
}  // namespace ratedesk::workbook::xls::test
