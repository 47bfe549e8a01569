#pragma once

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <array>
#include <cstdio>
#include <string>

namespace ratedesk::test {

// Other readers of our outputs (python3 with openpyxl, chromium) are Linux
// programs; a Windows test program under wine cannot start them and read
// what they print.
inline constexpr bool kCanRunLinuxTools =
#ifdef _WIN32
    false;
#else
    true;
#endif

struct CommandResult {
    bool started = false;
    int exitCode = -1;
    std::string output;  // stdout only
};

// Runs a shell command line, collecting its stdout.
inline CommandResult runCommand(const std::string& commandLine) {
    CommandResult result;
#ifdef _WIN32
    // cmd.exe runs it; under wine it finds no Linux program, and says so.
    std::FILE* pipe = _popen(commandLine.c_str(), "rb");
#else
    std::FILE* pipe = popen(commandLine.c_str(), "r");
#endif
    if (pipe == nullptr) return result;
    result.started = true;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
#ifdef _WIN32
    result.exitCode = _pclose(pipe);
#else
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return result;
}

// One word for the POSIX shell, whatever it holds.
inline std::string shellQuote(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace ratedesk::test

// At the top of a test that needs another reader: skipped where there is none.
#define RATEDESK_NEEDS_LINUX_TOOLS()                                                    \
    if (!ratedesk::test::kCanRunLinuxTools)                                             \
    GTEST_SKIP() << "needs python3/openpyxl or chromium, which a Windows test program " \
                    "cannot start"
