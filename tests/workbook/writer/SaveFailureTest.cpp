// Saves that fail part way, as on a full disk: the old pair of workbooks
// stays as it was, nothing appears under the final names, no temporary file
// stays behind, and the message names the file and the cause.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "WriterTestSupport.h"
#include "tests/support/TempFolder.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"
#include "workbook/writer/NewWorkbook.h"
#include "workbook/writer/ReplacingFile.h"
#include "workbook/writer/ZipWriter.h"

namespace ratedesk::workbook {
namespace {

using test::ScratchFolder;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kFilled = "Sheet_Filled.xls";
constexpr const char* kCubicValues = "Sheet_CubicValues.xls";

// Passes on the first `room` bytes, then fails as a full disk does: the
// write that crosses the limit lands in part, and the next word is the cause.
class FullDiskSink : public ByteSink {
  public:
    FullDiskSink(ByteSink& file, std::uint64_t room) : file_(file), room_(room) {}
    void write(std::string_view bytes) override {
        const std::uint64_t left = room_ - passed_;
        if (bytes.size() <= left) {
            file_.write(bytes);
            passed_ += bytes.size();
            return;
        }
        file_.write(bytes.substr(0, left));
        passed_ = room_;
        throw WorkbookError("No space left on device");
    }

  private:
    ByteSink& file_;
    std::uint64_t room_;
    std::uint64_t passed_ = 0;
};

class CountingSink : public ByteSink {
  public:
    CountingSink(ByteSink& file, std::uint64_t& count) : file_(file), count_(count) {}
    void write(std::string_view bytes) override {
        file_.write(bytes);
        count_ += bytes.size();
    }

  private:
    ByteSink& file_;
    std::uint64_t& count_;
};

// Texts that do not deflate: the package is about as large as they are.
NewWorkbook bookOfRandomTexts(std::size_t cells, unsigned seed) {
    std::mt19937 random(seed);
    NewWorkbook book;
    for (std::size_t i = 0; i < cells; ++i) {
        std::string text;
        for (int k = 0; k < 32; ++k) text.push_back(static_cast<char>('!' + random() % 90));
        book.setText(i / 4 + 1, i % 4 + 1, text);
    }
    return book;
}

void writeOldPair(const std::filesystem::path& folder) {
    NewWorkbook filled;
    filled.setText(1, 1, "old Filled");
    filled.save(folder / kFilled);
    NewWorkbook cubicValues;
    cubicValues.setText(1, 1, "old CubicValues");
    cubicValues.save(folder / kCubicValues);
}

void expectOldPair(const std::filesystem::path& folder, const std::string& context) {
    EXPECT_EQ(openWorkbook(folder / kFilled).sheet(0).cell(0, 0), CellValue("old Filled"))
        << context;
    EXPECT_EQ(openWorkbook(folder / kCubicValues).sheet(0).cell(0, 0), CellValue("old CubicValues"))
        << context;
}

TEST(SaveFailure, ASinkThatFailsAfterNBytesLeavesTheOldPair) {
    const NewWorkbook filled = bookOfRandomTexts(2000, 1);
    const NewWorkbook cubicValues = bookOfRandomTexts(1000, 2);
    // The packages' sizes, from a save that goes through.
    std::uint64_t sizes[2] = {0, 0};
    {
        ScratchFolder folder;
        const SaveTarget targets[] = {{filled, folder / kFilled},
                                      {cubicValues, folder / kCubicValues}};
        saveInOrder(targets, [&sizes](ByteSink& file, std::size_t target) {
            return std::make_unique<CountingSink>(file, sizes[target]);
        });
        ASSERT_GT(sizes[1], 1000u);
    }
    for (const std::size_t failing : {0u, 1u}) {
        const std::uint64_t size = sizes[failing];
        // Nothing written, a byte, inside the first entry's header, inside
        // the sheet, inside the directory at the end.
        for (const std::uint64_t room :
             {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{20}, size / 2, size - 20}) {
            const std::string context =
                "target " + std::to_string(failing) + ", room " + std::to_string(room);
            ScratchFolder folder;
            writeOldPair(folder.path());
            const SaveTarget targets[] = {{filled, folder / kFilled},
                                          {cubicValues, folder / kCubicValues}};
            std::uint64_t otherSize = 0;
            try {
                saveInOrder(targets, [&](ByteSink& file, std::size_t target) {
                    return target == failing ? std::unique_ptr<ByteSink>(
                                                   std::make_unique<FullDiskSink>(file, room))
                                             : std::make_unique<CountingSink>(file, otherSize);
                });
                ADD_FAILURE() << context << ": saved";
            } catch (const WorkbookError& e) {
                EXPECT_EQ(std::string(e.what()), "cannot save " + targets[failing].path.string() +
                                                     ": No space left on device")
                    << context;
            }
            expectOldPair(folder.path(), context);
            EXPECT_EQ(folder.entries(), (std::vector<std::string>{kCubicValues, kFilled}))
                << context;
        }
    }
}

// A folder in the place of the second name fails the save before the first
// old file is replaced.
TEST(SaveFailure, ASecondTargetThatCannotBeReplacedLeavesTheFirstOldFile) {
    ScratchFolder folder;
    writeOldPair(folder.path());
    std::filesystem::remove(folder / kCubicValues);
    std::filesystem::create_directory(folder / kCubicValues);
    const NewWorkbook filled = bookOfRandomTexts(10, 1);
    const NewWorkbook cubicValues = bookOfRandomTexts(10, 2);
    const SaveTarget targets[] = {{filled, folder / kFilled}, {cubicValues, folder / kCubicValues}};
    try {
        saveInOrder(targets);
        ADD_FAILURE() << "saved";
    } catch (const WorkbookError& e) {
        EXPECT_THAT(e.what(), StartsWith("cannot save " + (folder / kCubicValues).string() + ": "));
    }
    EXPECT_EQ(openWorkbook(folder / kFilled).sheet(0).cell(0, 0), CellValue("old Filled"));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{kCubicValues, kFilled}));
}

#ifndef _WIN32
// A real full disk: a small tmpfs holding an old pair, and new workbooks
// that do not fit. Mounting needs root (the tests run as root here and in CI).
class FullDisk : public testing::Test {
  protected:
    void SetUp() override {
        disk_ = folder_ / "disk";
        std::filesystem::create_directory(disk_);
        if (mount("ratedesk-test", disk_.c_str(), "tmpfs", 0, "size=200k") != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) umount2(disk_.c_str(), MNT_DETACH);
    }

    ScratchFolder folder_;
    std::filesystem::path disk_;
    bool mounted_ = false;
};

TEST_F(FullDisk, OutputsThatDoNotFitLeaveTheOldPair) {
    struct Case {
        const char* name;
        std::size_t filledCells, cubicValuesCells;  // 1000 cells take some 40 KB
    };
    const std::vector<Case> cases = {
        {"the CubicValues workbook does not fit", 100, 8000},
        {"the Filled workbook does not fit", 8000, 100},
        {"neither fits", 8000, 8000},
    };
    for (const Case& c : cases) {
        writeOldPair(disk_);
        const NewWorkbook filled = bookOfRandomTexts(c.filledCells, 1);
        const NewWorkbook cubicValues = bookOfRandomTexts(c.cubicValuesCells, 2);
        const SaveTarget targets[] = {{filled, disk_ / kFilled},
                                      {cubicValues, disk_ / kCubicValues}};
        try {
            saveInOrder(targets);
            ADD_FAILURE() << c.name << ": saved";
        } catch (const WorkbookError& e) {
            // Both are written at once: the small one may be the one that finds the disk full.
            EXPECT_THAT(e.what(), StartsWith("cannot save " + (disk_ / "Sheet_").string()))
                << c.name;
            EXPECT_THAT(e.what(), HasSubstr("No space left on device")) << c.name;
        }
        expectOldPair(disk_, c.name);
        EXPECT_EQ(test::sortedFileNames(disk_), (std::vector<std::string>{kCubicValues, kFilled}))
            << c.name;
    }
    // The space came back: the same pair, small, fits.
    const NewWorkbook filled = bookOfRandomTexts(100, 1);
    const NewWorkbook cubicValues = bookOfRandomTexts(100, 2);
    const SaveTarget targets[] = {{filled, disk_ / kFilled}, {cubicValues, disk_ / kCubicValues}};
    EXPECT_NO_THROW(saveInOrder(targets));
}
#endif

// Temporary files of saves that never ended go when a later save writes
// into their folder and they are a day old; nothing else does.
TEST(SaveFailure, StaleTemporaryFilesOfOurOwnNameAreRemoved) {
    using Clock = std::filesystem::file_time_type::clock;
    struct Entry {
        std::string name;
        std::chrono::hours age;
        bool folder;
        bool removed;
    };
    const std::vector<Entry> entries = {
        {".ratedesk-0123456789.tmp", std::chrono::hours(48), false, true},
        {".ratedesk-abcdefghij.tmp", std::chrono::hours(25), false, true},
        {".ratedesk-klmnopqrst.tmp", std::chrono::hours(1), false, false},  // may be running
        {".ratedesk-ZYXWVUTSRQ.tmp", std::chrono::hours(48), false, false},
        {".ratedesk-012345678.tmp", std::chrono::hours(48), false, false},
        {".ratedesk-01234567890.tmp", std::chrono::hours(48), false, false},
        {".ratedesk-0123456789.tmp.keep", std::chrono::hours(48), false, false},
        {"ratedesk-0123456789.tmp", std::chrono::hours(48), false, false},
        {".ratedesk-uvwxyz0123.tmp", std::chrono::hours(48), true, false},
    };
    struct Route {
        const char* name;
        void (*save)(const std::filesystem::path& target);
    };
    const Route routes[] = {
        {"workbook", [](const std::filesystem::path& target) { NewWorkbook().save(target); }},
        {"page", [](const std::filesystem::path& target) { replaceFile(target, "<p>page</p>"); }},
    };
    for (const Route& route : routes) {
        ScratchFolder folder;
        std::filesystem::create_directory(folder / "elsewhere");
        std::vector<std::string> kept = {"elsewhere", "saved"};
        for (const Entry& entry : entries) {
            for (const auto& where : {folder.path(), folder / "elsewhere"}) {
                if (entry.folder)
                    std::filesystem::create_directory(where / entry.name);
                else
                    test::writeFile(where / entry.name, "left by a killed save");
#ifdef _WIN32
                // libstdc++ sets no folder's time on Windows; a young folder is kept all the same.
                if (entry.folder) continue;
#endif
                std::filesystem::last_write_time(where / entry.name, Clock::now() - entry.age);
            }
            if (!entry.removed) kept.push_back(entry.name);
        }
        route.save(folder / "saved");
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(folder.entries(), kept) << route.name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "elsewhere"),
                                std::filesystem::directory_iterator()),
                  static_cast<long>(entries.size()))
            << route.name << ": another folder was tidied";
    }
}

// Readers take 0xFFFFFFFF in a size or offset as the sign of a zip64 record.
TEST(SaveFailure, ZipFieldsStayBelowTheZip64Marker) {
    EXPECT_TRUE(fitsZip32(0));
    EXPECT_TRUE(fitsZip32(0xFFFFFFFEu));
    EXPECT_FALSE(fitsZip32(0xFFFFFFFFu));
    EXPECT_FALSE(fitsZip32(0x100000000u));
}

}  // namespace
}  // namespace ratedesk::workbook
