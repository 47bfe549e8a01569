#pragma once

// A command-line test's own folder: the program runs in work/ with a data
// folder, HOME and config folder of its own and, unless a test gives one, no
// database address, so nothing of the user's is read or written.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

namespace ratedesk::test {

// Paths and texts as UTF-8 both ways (path::string() would go through the
// ANSI code page on Windows and fail on names outside it).
inline std::filesystem::path utf8Path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A command's output, a line at a time.
inline std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Output that is one JSON value a line.
inline std::vector<nlohmann::json> jsonLines(const std::string& text) {
    std::vector<nlohmann::json> parsed;
    for (const std::string& line : textLines(text)) parsed.push_back(nlohmann::json::parse(line));
    return parsed;
}

// What a command runs with beyond the test's own folders.
struct CommandSurroundings {
    std::string databaseUrl = {};
    std::filesystem::path dataDir = {};  // empty: data/ beside work/, made by the program
    std::vector<std::string> env = {};   // more variables ("DISPLAY=:5")
    std::filesystem::path in = {};       // where it runs; empty: work/
    // Run as nobody when the tests run as root, for whom every folder is
    // readable (Linux; the test's folders must be open to nobody).
    bool unprivileged = false;
    // Linux: stdout goes here ("/dev/full") instead of being captured.
    std::string stdoutTo = {};
    // Run this instead of the program, with the arguments (a shell that
    // sets limits first); the environment is the program's.
    std::filesystem::path program = {};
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
                      utf8Text(with.dataDir.empty() ? root_ / "data" : with.dataDir));
        env.push_back("HOME=" + utf8Text(root_));
        env.push_back("XDG_CONFIG_HOME=" + utf8Text(root_ / "config"));
        env.push_back("QT_QPA_PLATFORM=offscreen");
        if (!with.databaseUrl.empty()) env.push_back("RATEDESK_DATABASE_URL=" + with.databaseUrl);
        std::filesystem::path program = with.program.empty() ? RATEDESK_PROGRAM : with.program;
#ifndef _WIN32
        if (with.unprivileged && geteuid() == 0) {
            args.insert(args.begin(),
                        {"--reuid=65534", "--regid=65534", "--clear-groups", program.string()});
            program = "/usr/bin/setpriv";
        }
        if (!with.stdoutTo.empty()) {
            args.insert(args.begin(),
                        {"-c", "exec \"$0\" \"$@\" > '" + with.stdoutTo + "'", program.string()});
            program = "/bin/sh";
        }
#endif
        return runProgram(program, std::move(args), with.in.empty() ? work_ : with.in,
                          std::move(env), root_);
    }

    std::filesystem::path copyIn(const std::filesystem::path& fixture,
                                 const std::string& name) const {
        std::filesystem::copy_file(fixtures_ / fixture, work_ / name);
        return work_ / name;
    }

    // "ratedesk convert CARRIER NAME" on the fixture copied in as NAME.
    ProgramRun convert(const std::string& carrier, const std::filesystem::path& fixture,
                       const std::string& name) const {
        copyIn(fixture, name);
        return ratedesk({"convert", carrier, name});
    }

    // The names in work/, sorted.
    std::vector<std::string> workFiles() const { return sortedFileNames(work_); }

    std::filesystem::path fixtures_;
    TempFolder rootFolder_;
    const std::filesystem::path& root_ = rootFolder_.path();
    std::filesystem::path work_;
};

}  // namespace ratedesk::test
