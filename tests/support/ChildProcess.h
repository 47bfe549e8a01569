#pragma once

// The parent's side of a helper process a test forks (a stand-in server, an
// X server, another X client): the line it reports once ready, and its end.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace ratedesk::test {

// What the child writes to the pipe before its first newline; the read end
// is closed after. Empty when the child ends before it says anything.
inline std::string firstLineFrom(int readEnd) {
    std::string line;
    char c;
    while (::read(readEnd, &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(readEnd);
    return line;
}

// Signals the child, waits for it to end, and forgets it.
inline void endChild(pid_t& pid, int signal = SIGTERM) {
    if (pid > 0) {
        ::kill(pid, signal);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

}  // namespace ratedesk::test
