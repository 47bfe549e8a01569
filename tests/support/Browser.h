#pragma once

// Debian's chromium, headless, for the pages the tools write.

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/LinuxTools.h"
#include "tests/support/TempFolder.h"

namespace ratedesk::test {

// Headless chromium with a profile of its own that is thrown away; no
// network of its own making.
class Browser {
  public:
    static bool present() { return kCanRunLinuxTools && std::filesystem::exists(kProgram); }

    std::string run(const std::string& arguments) const {
        std::string command =
            std::string(kProgram) + " --headless --disable-gpu --no-first-run " +
            "--disable-background-networking --disable-component-update " +
            "--disable-sync --user-data-dir=" + shellWord(profile_.path().string()) + " " +
            arguments + " 2>/dev/null";
#ifndef _WIN32
        if (::geteuid() == 0) command += " --no-sandbox";
#endif
        std::FILE* pipe = openCommand(command);
        if (pipe == nullptr) throw std::runtime_error("cannot start chromium");
        std::string output;
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        if (closeCommand(pipe) != 0) throw std::runtime_error("chromium failed: " + command);
        return output;
    }

    std::string dumpDom(const std::filesystem::path& page, const std::string& fragment = "") const {
        return run("--dump-dom " + shellWord("file://" + page.string() + fragment));
    }

  private:
    static constexpr const char* kProgram = "/usr/bin/chromium";
    TempFolder profile_;
};

}  // namespace ratedesk::test
