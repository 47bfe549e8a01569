#pragma once

// A command-line test's own folder: the program runs in work/ with a data
// folder, HOME and config folder of its own and, unless a test gives one, no
// database address, so nothing of the user's is read or written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

namespace ratedesk::test {

// What a command runs with beyond the test's own folders.
struct CommandSurroundings {
    std::string databaseUrl = {};
    std::filesystem::path dataDir = {};  // empty: data/ beside work/, made by the program
    std::vector<std::string> env = {};   // more variables ("DISPLAY=:5")
};

class CommandFolder : public testing::Test {
  protected:
    // Fixtures are copied in from this folder below the fixtures root.
    explicit CommandFolder(std::filesystem::path fixtureFolder = {})
        : fixtures_(std::filesystem::path(RATEDESK_FIXTURES_DIR) / std::move(fixtureFolder)),
          work_(root_ / "work") {
        std::filesystem::create_directories(work_);
    }

    ProgramRun ratedesk(std::vector<std::string> args, CommandSurroundings with = {}) const {
        std::vector<std::string> env = std::move(with.env);
        env.push_back("RATEDESK_DATA_DIR=" +
                      (with.dataDir.empty() ? root_ / "data" : with.dataDir).string());
        env.push_back("HOME=" + root_.string());
        env.push_back("XDG_CONFIG_HOME=" + (root_ / "config").string());
        env.push_back("QT_QPA_PLATFORM=offscreen");
        if (!with.databaseUrl.empty()) env.push_back("RATEDESK_DATABASE_URL=" + with.databaseUrl);
        return runProgram(RATEDESK_PROGRAM, std::move(args), work_, std::move(env), root_);
    }

    std::filesystem::path copyIn(const std::filesystem::path& fixture,
                                 const std::string& name) const {
        std::filesystem::copy_file(fixtures_ / fixture, work_ / name);
        return work_ / name;
    }

    // The names in work/, sorted.
    std::vector<std::string> workFiles() const { return sortedFileNames(work_); }

    std::filesystem::path fixtures_;
    TempFolder rootFolder_;
    const std::filesystem::path& root_ = rootFolder_.path();
    std::filesystem::path work_;
};

}  // namespace ratedesk::test
