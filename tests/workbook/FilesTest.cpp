#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "workbook/Files.h"

namespace ratedesk::workbook {
namespace {

namespace fs = std::filesystem;

struct LongFormCase {
    const wchar_t* path;
    const wchar_t* currentFolder;
    const wchar_t* expected;
};

class LongPathForm : public testing::TestWithParam<LongFormCase> {};

TEST_P(LongPathForm, IsWhatWindowsMakesOfThePath) {
    const LongFormCase& c = GetParam();
    EXPECT_EQ(longPathForm(c.path, c.currentFolder), c.expected);
}

constexpr const wchar_t* kHere = L"C:\\work\\rates";

INSTANTIATE_TEST_SUITE_P(
    Paths, LongPathForm,
    testing::Values(
        // Drive paths, with either separator.
        LongFormCase{L"C:\\data\\sheet.xlsx", kHere, L"\\\\?\\C:\\data\\sheet.xlsx"},
        LongFormCase{L"C:/data/sheet.xlsx", kHere, L"\\\\?\\C:\\data\\sheet.xlsx"},
        LongFormCase{L"d:\\data/in\\sheet.xlsx", kHere, L"\\\\?\\d:\\data\\in\\sheet.xlsx"},
        // Relative: against the current folder and its drive.
        LongFormCase{L"sheet.xlsx", kHere, L"\\\\?\\C:\\work\\rates\\sheet.xlsx"},
        LongFormCase{L"in/sheet.xlsx", kHere, L"\\\\?\\C:\\work\\rates\\in\\sheet.xlsx"},
        LongFormCase{L"\\data\\sheet.xlsx", kHere, L"\\\\?\\C:\\data\\sheet.xlsx"},
        LongFormCase{L"c:in\\sheet.xlsx", kHere, L"\\\\?\\C:\\work\\rates\\in\\sheet.xlsx"},
        LongFormCase{L"D:sheet.xlsx", kHere, L"\\\\?\\D:\\sheet.xlsx"},
        // "." and "..", which the long form no longer resolves; none past the root.
        LongFormCase{L"..\\other\\.\\sheet.xlsx", kHere, L"\\\\?\\C:\\work\\other\\sheet.xlsx"},
        LongFormCase{L"C:\\a\\b\\..\\..\\..\\sheet.xlsx", kHere, L"\\\\?\\C:\\sheet.xlsx"},
        LongFormCase{L".", kHere, L"\\\\?\\C:\\work\\rates"},
        // Separators: repeated and trailing ones go; a drive keeps its root's.
        LongFormCase{L"C:\\data\\\\in///sheet.xlsx", kHere, L"\\\\?\\C:\\data\\in\\sheet.xlsx"},
        LongFormCase{L"C:\\data\\in\\", kHere, L"\\\\?\\C:\\data\\in"},
        LongFormCase{L"C:/data/in//", kHere, L"\\\\?\\C:\\data\\in"},
        LongFormCase{L"C:\\", kHere, L"\\\\?\\C:\\"}, LongFormCase{L"C:", L"D:\\x", L"\\\\?\\C:\\"},
        // Shares: their server and name are the root.
        LongFormCase{L"\\\\server\\share\\rates\\sheet.xlsx", kHere,
                     L"\\\\?\\UNC\\server\\share\\rates\\sheet.xlsx"},
        LongFormCase{L"//server/share/rates/", kHere, L"\\\\?\\UNC\\server\\share\\rates"},
        LongFormCase{L"\\\\server\\share\\a\\..\\..\\sheet.xlsx", kHere,
                     L"\\\\?\\UNC\\server\\share\\sheet.xlsx"},
        LongFormCase{L"\\\\server\\share", kHere, L"\\\\?\\UNC\\server\\share\\"},
        LongFormCase{L"\\\\server", kHere, L"\\\\server"},
        LongFormCase{L"sheet.xlsx", L"\\\\server\\share\\work",
                     L"\\\\?\\UNC\\server\\share\\work\\sheet.xlsx"},
        LongFormCase{L"\\sheet.xlsx", L"\\\\server\\share\\work",
                     L"\\\\?\\UNC\\server\\share\\sheet.xlsx"},
        // A current folder in the long form already.
        LongFormCase{L"sheet.xlsx", L"\\\\?\\C:\\work", L"\\\\?\\C:\\work\\sheet.xlsx"},
        LongFormCase{L"..\\sheet.xlsx", L"\\\\?\\UNC\\server\\share\\work",
                     L"\\\\?\\UNC\\server\\share\\sheet.xlsx"},
        // Device forms and devices stay as they are.
        LongFormCase{L"\\\\?\\C:\\data\\..\\sheet.xlsx", kHere, L"\\\\?\\C:\\data\\..\\sheet.xlsx"},
        LongFormCase{L"\\\\?\\UNC\\server\\share\\x", kHere, L"\\\\?\\UNC\\server\\share\\x"},
        LongFormCase{L"\\\\.\\pipe\\ratedesk", kHere, L"\\\\.\\pipe\\ratedesk"},
        LongFormCase{L"NUL", kHere, L"NUL"},
        LongFormCase{L"C:\\data\\con.txt", kHere, L"C:\\data\\con.txt"},
        LongFormCase{L"com1", kHere, L"com1"},
        LongFormCase{L"console.txt", kHere, L"\\\\?\\C:\\work\\rates\\console.txt"},
        LongFormCase{L"COM0", kHere, L"\\\\?\\C:\\work\\rates\\COM0"},
        // Names are kept as they are, trailing dots and spaces too: the long
        // form is what lets Windows take such a name at all.
        LongFormCase{L"C:\\data\\report.", kHere, L"\\\\?\\C:\\data\\report."},
        LongFormCase{L"C:\\data\\..x\\a b ", kHere, L"\\\\?\\C:\\data\\..x\\a b "},
        LongFormCase{L"", kHere, L""}));

// A folder path of more than 300 characters under base.
fs::path deepFolder(const fs::path& base) {
    fs::path folder = base;
    while (folder.native().size() < 300) folder /= "a-folder-with-a-rather-long-name";
    return folder;
}

std::vector<std::string> entryNames(const fs::path& folder) {
    std::error_code error;
    std::vector<std::string> names;
    for (const fs::path& entry : folderEntries(folder, error))
        names.push_back(pathText(entry.filename()));
    EXPECT_FALSE(error) << error.message();
    std::sort(names.begin(), names.end());
    return names;
}

// Every operation on a path beyond MAX_PATH; on Windows each goes through
// the "\\?\" form.
TEST(FilesAtALongPath, AreCreatedListedReadRenamedAndRemoved) {
    const test::TempFolder temp;
    const fs::path folder = deepFolder(temp.path());
    std::error_code error;
    EXPECT_TRUE(createFolders(folder, error)) << error.message();
    EXPECT_TRUE(fs::is_directory(fileStatus(folder, error))) << error.message();
    EXPECT_FALSE(createFolders(folder, error)) << "there already";
    EXPECT_FALSE(error) << error.message();

    const fs::path file = folder / "sheet.xlsx";
    NewFile written = NewFile::create(file);
    written.write("rates");
    written.syncToDisk();
    written.close();
    EXPECT_THROW(NewFile::create(file), NewFile::FileExists);
    EXPECT_TRUE(isRegularFile(file, error)) << error.message();
    EXPECT_EQ(fileSize(file, error), 5u);
    EXPECT_GT(lastWriteTime(file, error), fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_FALSE(error) << error.message();
    std::string bytes(10, '\0');
    bytes.resize(ReadingFile::open(file).readAt(1, bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, "ates");
    EXPECT_NO_THROW(checkReplaceable(file));
    EXPECT_EQ(entryNames(folder), std::vector<std::string>{"sheet.xlsx"});

    // Renamed over another file, which it replaces.
    const fs::path other = folder / "other.xlsx";
    NewFile::create(other).close();
    renameFile(file, other, error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(entryNames(folder), std::vector<std::string>{"other.xlsx"});
    EXPECT_EQ(fileSize(other, error), 5u);
    EXPECT_TRUE(equivalentFiles(other, folder / ".." / folder.filename() / "other.xlsx", error));
    EXPECT_TRUE(sameFile(other, folder / "." / "other.xlsx"));

    EXPECT_TRUE(removeFile(other, error)) << error.message();
    EXPECT_FALSE(removeFile(other, error)) << "nothing there";
    EXPECT_FALSE(error) << error.message();
    EXPECT_FALSE(fileExists(other, error));
    EXPECT_FALSE(error) << error.message();
    const fs::file_status gone = fileStatus(other, error);
    EXPECT_EQ(gone.type(), fs::file_type::not_found);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(entryNames(folder), std::vector<std::string>{});

    // Taken down with our own calls: the runtime's may not reach down here.
    for (fs::path up = folder; up != temp.path(); up = up.parent_path()) {
        EXPECT_TRUE(removeFile(up, error)) << error.message();
    }
}

#ifdef _WIN32
// Windows' path rewriting cuts a trailing dot off a name ("report." is
// "report") in every form but the long one, wine's too. Beside each such
// name lies a decoy under the cut name, made through the C runtime: each
// operation that finds the name with the dot, and not the decoy, was given
// the long form.
TEST(FilesAtALongPath, ReachTheSystemInTheLongForm) {
    const test::TempFolder temp;
    const fs::path folder = temp.path();
    std::error_code error;
    EXPECT_TRUE(systemPath(folder / "report.").native().starts_with(L"\\\\?\\"));
    const auto decoy = [&](const char* name, std::string_view bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        fs::last_write_time(folder / name,
                            fs::file_time_type::clock::now() - std::chrono::hours(48));
    };
    decoy("report", "a decoy");
    decoy("in", "a file, not a folder");
    fs::permissions(folder / "report",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    EXPECT_TRUE(createFolders(folder / "in.", error)) << error.message();
    EXPECT_TRUE(fs::is_directory(fileStatus(folder / "in.", error))) << error.message();
    EXPECT_TRUE(fs::is_directory(linkStatus(folder / "in.", error))) << error.message();
    const fs::path file = folder / "report.";
    NewFile written = NewFile::create(file);
    written.write("page");
    written.close();
    EXPECT_EQ(entryNames(folder), (std::vector<std::string>{"in", "in.", "report", "report."}));
    EXPECT_EQ(fileSize(file, error), 4u);
    EXPECT_GT(lastWriteTime(file, error), fs::file_time_type::clock::now() - std::chrono::hours(1));
    std::string bytes(10, '\0');
    bytes.resize(ReadingFile::open(file).readAt(0, bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, "page");
    EXPECT_NO_THROW(checkReplaceable(file)) << "the decoy is read-only";
    EXPECT_TRUE(equivalentFiles(file, folder / "in." / ".." / "report.", error));
    EXPECT_FALSE(equivalentFiles(file, folder / "report", error));
    EXPECT_FALSE(sameFile(file, folder / "report"));
    renameFile(file, folder / "moved.", error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(entryNames(folder), (std::vector<std::string>{"in", "in.", "moved.", "report"}));
    EXPECT_TRUE(removeFile(folder / "moved.", error)) << error.message();
    EXPECT_TRUE(removeFile(folder / "in.", error)) << error.message();
    EXPECT_EQ(entryNames(folder), (std::vector<std::string>{"in", "report"}));
    fs::permissions(folder / "report", fs::perms::owner_write, fs::perm_options::add);
}
#endif

}  // namespace
}  // namespace ratedesk::workbook
