#pragma once

// The parent's side of a helper process a test forks (a stand-in server, an
// X server, another X client): the line it reports once ready, and its end.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace ratedesk::test {

// Forks a child whose standard output is the write end of a new pipe, and
// returns as fork does: 0 in the child, which goes on to exec, the child's
// id in the parent, where readEnd is then the pipe's read end.
inline pid_t forkWithOutputPipe(int& readEnd) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        return 0;
    }
    ::close(out[1]);
    readEnd = out[0];
    return pid;
}

// As forkWithOutputPipe, and the child's standard input is the read end of a
// second pipe, whose write end is then writeEnd in the parent.
inline pid_t forkWithPipes(int& writeEnd, int& readEnd) {
    int in[2];
    if (::pipe(in) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = forkWithOutputPipe(readEnd);
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        return 0;
    }
    ::close(in[0]);
    writeEnd = in[1];
    return pid;
}

// What the child writes to the pipe before its next newline; the read end
// stays open. Empty when the child ends before it says anything.
inline std::string nextLineFrom(int readEnd) {
    std::string line;
    char c;
    while (::read(readEnd, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

// What the child writes to the pipe before its first newline; the read end
// is closed after. Empty when the child ends before it says anything.
inline std::string firstLineFrom(int readEnd) {
    std::string line = nextLineFrom(readEnd);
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
