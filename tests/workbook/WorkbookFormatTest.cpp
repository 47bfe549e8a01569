#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Processes.h"
#include "tests/support/TempFolder.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"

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

#ifndef _WIN32
// Bytes this process has read so far, by any call (the kernel's count).
std::uint64_t bytesReadByThisProcess() {
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        std::uint64_t value = 0;
        io >> value;
        if (key == "rchar:") return value;
    }
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// A file of size bytes that starts with start and reads as zeros after it,
// taking no room on the disk.
std::filesystem::path sparseFile(const std::filesystem::path& path, std::string_view start,
                                 std::uint64_t size) {
    std::ofstream(path, std::ios::binary).write(start.data(), std::ssize(start));
    std::filesystem::resize_file(path, size);
    return path;
}

// What is no workbook is refused from its type, its first bytes or its last
// 64 KiB, never after reading all of it: a pipe would block, /dev/zero never
// ends, and a 3 GB file took seconds and 3 GB of memory.
TEST(WorkbookFormat, WhatIsNoWorkbookIsRefusedBeforeItIsRead) {
    const test::TempFolder folder;
    const auto pipe = folder.path() / "pipe.xlsx";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    constexpr std::uint64_t k3GB = std::uint64_t{3} << 30;
    struct Case {
        std::filesystem::path file;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {folder.path(), "it is a folder, not a file"},
        {pipe, "it is not a regular file (a device, pipe or socket)"},
        {"/dev/zero", "it is not a regular file (a device, pipe or socket)"},
        {sparseFile(folder.path() / "zeros.xlsx", "", k3GB), "not a workbook"},
        {sparseFile(folder.path() / "zip_start.xlsx", "PK\x03\x04", k3GB),
         "the zip container is broken: its last 64 KiB hold no end of central directory"},
        {sparseFile(folder.path() / "compound_start.xls",
                    std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), k3GB),
         "compound file: unsupported sector size"},
    };
    for (const Case& c : cases) {
        const std::uint64_t readBefore = bytesReadByThisProcess();
        try {
            openWorkbook(c.file);
            ADD_FAILURE() << c.file << " opened";
        } catch (const WorkbookError& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
        EXPECT_LT(bytesReadByThisProcess() - readBefore, std::uint64_t{1} << 20) << c.file;
    }
}
#endif

}  // namespace
}  // namespace ratedesk::workbook
