// The compound-file layer, through the public reader: a stream found by name,
// read from the FAT or the mini stream, and every way a chain can lie.
#include <gtest/gtest.h>

#include <ostream>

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

}  // namespace
}  // namespace ratedesk::workbook::xls::test
