#pragma once

#include <gtest/gtest.h>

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

// A command line's stdout through a pipe; pclose's status with closeCommand.
inline std::FILE* openCommand(const std::string& commandLine) {
#ifdef _WIN32
    return _popen(commandLine.c_str(), "rb");
#else
    return popen(commandLine.c_str(), "r");
#endif
}

inline int closeCommand(std::FILE* pipe) {
#ifdef _WIN32
    return _pclose(pipe);
#else
    return pclose(pipe);
#endif
}

// One word for the shell, whatever it holds.
inline std::string shellWord(const std::string& word) {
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
