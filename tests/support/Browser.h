#pragma once

// Debian's chromium, headless, for the pages the tools write.

#ifndef _WIN32
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
            "--disable-sync --user-data-dir=" + shellQuote(profile_.path().string()) + " " +
            arguments + " 2>/dev/null";
#ifndef _WIN32
        if (::geteuid() == 0) command += " --no-sandbox";
#endif
        const CommandResult result = runCommand(command);
        if (!result.started) throw std::runtime_error("cannot start chromium");
        if (result.exitCode != 0) throw std::runtime_error("chromium failed: " + command);
        return result.output;
    }

    std::string dumpDom(const std::filesystem::path& page, const std::string& fragment = "") const {
        return run("--dump-dom " + shellQuote("file://" + page.string() + fragment));
    }

  private:
    static constexpr const char* kProgram = "/usr/bin/chromium";
    TempFolder profile_;
};

// A test of a page in the browser: skipped where there is no chromium; the
// page goes into a folder of the test's own.
class PageInBrowser : public testing::Test {
  protected:
    explicit PageInBrowser(const std::string& pageName) : page(folder.path() / pageName) {}

    void SetUp() override {
        if (!Browser::present()) GTEST_SKIP() << "no /usr/bin/chromium";
    }
    // Writes the page, replacing what it held.
    void write(const std::string& html) const {
        std::ofstream(page, std::ios::binary | std::ios::trunc) << html;
    }

    TempFolder folder;
    std::filesystem::path page;
    Browser browser;
};

}  // namespace ratedesk::test
