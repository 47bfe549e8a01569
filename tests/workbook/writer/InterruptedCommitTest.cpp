// A pair's commit cut between its two renames (the process ends there, as
// a kill would) is finished by the next save into the folder, so a new
// Filled workbook never stays beside an old CubicValues one.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "WriterTestSupport.h"
#include "workbook/Workbook.h"
#include "workbook/writer/NewWorkbook.h"
#include "workbook/writer/ReplacingFile.h"

namespace ratedesk::workbook {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

NewWorkbook bookSaying(const std::string& text) {
    NewWorkbook book;
    book.setText(1, 1, text);
    return book;
}

std::string said(const fs::path& file) {
    return std::get<std::string>(openWorkbook(file).sheet(0).cell(0, 0));
}

// Files of ours beside the outputs: temporary ones and markers.
std::vector<std::string> ourFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".ratedesk-"))
            names.push_back(entry.path().filename().string());
    return names;
}

void savePair(const fs::path& folder, const std::string& text,
              const std::function<void(std::size_t)>& afterRename = {}) {
    const NewWorkbook filled = bookSaying(text + " filled");
    const NewWorkbook cubic = bookSaying(text + " cubic");
    const SaveTarget targets[] = {{filled, folder / "X_Filled.xls"},
                                  {cubic, folder / "X_CubicValues.xls"}};
    saveInOrder(targets, {}, afterRename);
}

// The Filled workbook is renamed first; the marker is there between the renames.
TEST(InterruptedCommit, TheFilledRenameComesFirstWithTheMarkerInPlace) {
    ScratchFolder folder;
    savePair(folder.path(), "old");
    std::vector<std::string> seen;
    savePair(folder.path(), "new", [&](std::size_t renamed) {
        seen.push_back(std::to_string(renamed) + ": " + said(folder.path() / "X_Filled.xls") +
                       ", " + said(folder.path() / "X_CubicValues.xls") + ", " +
                       std::to_string(ourFiles(folder.path()).size()) + " of ours");
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"0: new filled, old cubic, 2 of ours",
                                              "1: new filled, new cubic, 1 of ours"}));
    EXPECT_TRUE(ourFiles(folder.path()).empty());
}

#ifndef _WIN32
TEST(InterruptedCommit, AKillBetweenTheRenamesIsFinishedByTheNextSave) {
    ScratchFolder folder;
    savePair(folder.path(), "old");
    const pid_t child = fork();
    if (child == 0) {
        savePair(folder.path(), "new", [](std::size_t renamed) {
            if (renamed == 0) _exit(0);
        });
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Cut: the new Filled workbook beside the old CubicValues one.
    EXPECT_EQ(said(folder.path() / "X_Filled.xls"), "new filled");
    EXPECT_EQ(said(folder.path() / "X_CubicValues.xls"), "old cubic");
    ASSERT_EQ(ourFiles(folder.path()).size(), 2u);  // the marker and the CubicValues

    // Anything saved into the folder finishes it first.
    bookSaying("other").save(folder.path() / "other.xlsx");
    EXPECT_EQ(said(folder.path() / "X_Filled.xls"), "new filled");
    EXPECT_EQ(said(folder.path() / "X_CubicValues.xls"), "new cubic");
    EXPECT_TRUE(ourFiles(folder.path()).empty());
}
#endif

// A marked commit as a kill leaves it: which temporary files are still
// there decides whether it is finished or undone.
TEST(InterruptedCommit, AMarkedCommitIsFinishedInOrderOrUndone) {
    struct Case {
        const char* name;
        bool filledThere, cubicThere;
        const char* filled;  // what each target says afterwards
        const char* cubic;
    };
    const Case cases[] = {
        {"killed before the first rename", true, true, "new filled", "new cubic"},
        {"killed between the renames", false, true, "new filled", "new cubic"},
        {"killed before the marker went", false, false, "new filled", "new cubic"},
        {"the CubicValues one removed by hand", true, false, "old filled", "old cubic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const fs::path filled = folder.path() / "X_Filled.xls";
        const fs::path cubic = folder.path() / "X_CubicValues.xls";
        bookSaying(c.filledThere ? "old filled" : "new filled").save(filled);
        // A CubicValues temporary file that is gone was renamed, unless removed by hand.
        bookSaying(c.cubicThere || c.filledThere ? "old cubic" : "new cubic").save(cubic);
        const fs::path filledTemporary = folder.path() / ".ratedesk-aaaaaaaaaa.tmp";
        const fs::path cubicTemporary = folder.path() / ".ratedesk-bbbbbbbbbb.tmp";
        if (c.filledThere) bookSaying("new filled").save(filledTemporary);
        if (c.cubicThere) bookSaying("new cubic").save(cubicTemporary);
        const std::pair<fs::path, fs::path> renames[] = {{filledTemporary, filled},
                                                         {cubicTemporary, cubic}};
        const fs::path marker = writeCommitMarker(folder.path(), renames);
        EXPECT_EQ(marker.filename(), ".ratedesk-aaaaaaaaaa.pair");

        finishInterruptedCommits(folder.path());
        EXPECT_EQ(said(filled), c.filled);
        EXPECT_EQ(said(cubic), c.cubic);
        EXPECT_TRUE(ourFiles(folder.path()).empty());
    }
}

}  // namespace
}  // namespace ratedesk::workbook
