// Finding a batch's sheets in real folders: the order they come in, what is
// skipped by name, what is left out silently, each file once, and entries
// that cannot be read as rows with their cause.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/jobs/BatchWalk.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingDirectory.h"
#include "workbook/Files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// The walk reads names only: a file of one byte is as good as a sheet.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "x";
}

// A folder's entry as the walk writes it: the folder as given, the rest
// joined as the system joins names.
std::string under(const char* folder, const char* name) {
    return workbook::pathText(fs::path(folder) / fs::path(name).make_preferred());
}

Paths causes(const BatchSheets& found) {
    Paths texts;
    for (const UnreadableEntry& entry : found.unreadable)
        texts.push_back(entry.path + ": " + entry.cause);
    return texts;
}

class BatchWalk : public testing::Test {
  protected:
    BatchWalk() : cwd_(folder_.path()) {
        for (const char* name :
             {"b.xlsx", "a.xls", "C.xlsx", "z.xlsx", "sub/d.xlsx", "sub/deeper/e.xls",
              // Our outputs, by name.
              "a_Filled.xls", "a_CubicValues.xls", "m_Cubicval.xlsx", "x_Filled_updated.xlsx",
              // Hidden files, Excel's lock files, macOS's companions.
              ".hidden.xlsx", "~$b.xlsx", "._b.xlsx", "sub/~$d.xlsx"})
            touch(fs::path("in") / name);
    }

    // in's sheets and outputs, every level.
    const Paths allSheets_{under("in", "C.xlsx"),           under("in", "a.xls"),
                           under("in", "b.xlsx"),           under("in", "sub/d.xlsx"),
                           under("in", "sub/deeper/e.xls"), under("in", "z.xlsx")};
    const Paths outputs_{under("in", "a_CubicValues.xls"), under("in", "a_Filled.xls"),
                         under("in", "m_Cubicval.xlsx"), under("in", "x_Filled_updated.xlsx")};

    test::TempFolder folder_;
    test::WorkingDirectory cwd_;
};

TEST_F(BatchWalk, AFolderInNameOrderOneLevelDeepOrAllLevels) {
    struct Case {
        const char* what;
        bool recursive;
        Paths sheets;
    };
    const Case cases[] = {
        {"one level",
         false,
         {under("in", "C.xlsx"), under("in", "a.xls"), under("in", "b.xlsx"),
          under("in", "z.xlsx")}},
        // Subfolders take their place in the order of the paths.
        {"every level", true, allSheets_},
    };
    const Paths given{"in"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BatchSheets found = collectSheets(given, c.recursive);
        EXPECT_EQ(found.sheets, c.sheets);
        EXPECT_EQ(found.skipped, outputs_);
        EXPECT_TRUE(found.unreadable.empty()) << causes(found).front();
    }
}

// Files as given, before and after folders; each once; a named output is
// skipped too (a shell's *.xls* names them); a lock file named is taken as
// named.
TEST_F(BatchWalk, FilesAsNamedAndEachFileOnce) {
    const Paths given{"in/z.xlsx", "in/a_Filled.xls", "in/~$b.xlsx",
                      "in",        "in/b.xlsx",       "in/z.xlsx"};
    const BatchSheets found = collectSheets(given, false);
    EXPECT_EQ(found.sheets, (Paths{"in/z.xlsx", "in/~$b.xlsx", under("in", "C.xlsx"),
                                   under("in", "a.xls"), under("in", "b.xlsx")}));
    EXPECT_EQ(found.skipped,
              (Paths{"in/a_Filled.xls", under("in", "a_CubicValues.xls"),
                     under("in", "m_Cubicval.xlsx"), under("in", "x_Filled_updated.xlsx")}));
    EXPECT_TRUE(found.unreadable.empty());
}

TEST_F(BatchWalk, AMissingNameIsAnEntryWithItsCauseAndTheRestIsCollected) {
    const Paths given{"gone.xlsx", "in/sub"};
    const BatchSheets found = collectSheets(given, false);
    EXPECT_EQ(causes(found), (Paths{"gone.xlsx: no such file or folder"}));
    EXPECT_EQ(found.sheets, (Paths{under("in/sub", "d.xlsx")}));
}

#ifndef _WIN32
// Links, and what is neither file nor folder (no links or FIFOs under wine).
TEST_F(BatchWalk, LinksAreFollowedToFilesOnceAndWhatIsNoFileHasItsCause) {
    fs::create_directories("other");
    fs::create_symlink(fs::absolute("in/b.xlsx"), "other/link.xlsx");
    fs::create_hard_link("in/a.xls", "other/hard.xls");
    fs::create_symlink(fs::absolute("nowhere.xlsx"), "other/dangling.xlsx");
    ASSERT_EQ(mkfifo("other/pipe.xlsx", 0600), 0);
    // A link to a folder is not walked: a link can loop.
    fs::create_directory_symlink(fs::absolute("in"), "other/loop");

    const Paths given{"in", "other"};
    const BatchSheets found = collectSheets(given, true);
    // Each of other's files is one met in "in" before, or no file.
    EXPECT_EQ(found.sheets, allSheets_);
    EXPECT_EQ(found.skipped, outputs_);
    EXPECT_EQ(causes(found),
              (Paths{under("other", "dangling.xlsx") + ": a link to nothing",
                     under("other", "pipe.xlsx") + ": a FIFO (named pipe), not a file"}));

    const Paths named{"other/pipe.xlsx", "other/dangling.xlsx", "other/hard.xls", "in/a.xls"};
    const BatchSheets one = collectSheets(named, false);
    EXPECT_EQ(one.sheets, (Paths{"other/hard.xls"}));
    EXPECT_EQ(causes(one), (Paths{"other/pipe.xlsx: a FIFO (named pipe), not a file",
                                  "other/dangling.xlsx: a link to nothing"}));
}
#endif

}  // namespace
}  // namespace ratedesk
