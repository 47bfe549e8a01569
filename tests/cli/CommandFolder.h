#pragma once

// A command-line test's own folder: the program runs in work/ with a data
// folder, HOME and config folder of its own and no database address, so
// nothing of the user's is read or written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

namespace ratedesk::test {

class CommandFolder : public testing::Test {
  protected:
    // Fixtures are copied in from this folder below the fixtures root.
    explicit CommandFolder(std::filesystem::path fixtureFolder = {})
        : fixtures_(std::filesystem::path(RATEDESK_FIXTURES_DIR) / std::move(fixtureFolder)),
          work_(root_ / "work") {
        std::filesystem::create_directories(work_);
        std::filesystem::create_directories(root_ / "data");
    }

    ProgramRun ratedesk(std::vector<std::string> args) const {
        return runProgram(
            RATEDESK_PROGRAM, std::move(args), work_,
            {"RATEDESK_DATA_DIR=" + (root_ / "data").string(), "HOME=" + root_.string(),
             "XDG_CONFIG_HOME=" + (root_ / "config").string(), "QT_QPA_PLATFORM=offscreen"},
            root_);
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
