/*
 * Runs a program to its end and returns its exit code with what it wrote. runProgram fills in the
 * environment, points the child's stdout and stderr at two files in scratch, waits for it, and
 * then reads both files with fileText. Files, unlike pipes, cannot fill up and block the child
 * while the parent waits. Runs that share a scratch folder overwrite the same two files, so they
 * must not overlap.
 */
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ratedesk::test {

// On Windows exitCode -1 also comes with a reason in err when the output files or the process
// could not be created. On Linux -1 means the program did not exit normally, such as by a signal;
// 126 comes from a failed chdir or redirection and 127 from a failed exec, unless the program
// itself returned them.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string fileText(const std::filesystem::path& path) {
    // Binary mode keeps line endings as the program wrote them; a file that cannot be opened reads
    // as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

#ifdef _WIN32
namespace detail {

inline std::wstring wide(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

// One argument as CommandLineToArgvW reads it back.
inline std::wstring quotedArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote, so the run is held back until the next
        // character is known. One backslash before a quote becomes 2 * 1 + 1 = 3 and then the
        // quote; before a letter it stays one.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

}  // namespace detail
#endif

// Runs program with args in workFolder, with exactly env plus PATH, the
// sanitizers' options and DISPLAY (unless env sets them; on Windows also
// what the system needs to start a program at all); stdout and stderr go
// through files in scratch. Arguments and environment are UTF-8.
inline ProgramRun runProgram(const std::filesystem::path& program, std::vector<std::string> args,
                             const std::filesystem::path& workFolder, std::vector<std::string> env,
                             const std::filesystem::path& scratch) {
#ifdef _WIN32
    const char* passed[] = {"PATH", "SYSTEMROOT", "WINDIR", "TEMP", "TMP", "USERPROFILE"};
#else
    const char* passed[] = {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "DISPLAY"};
#endif
    for (const char* pass : passed) {
        const std::string prefix = std::string(pass) + "=";
        bool given = false;
        // The prefix includes the equals sign, so an entry for TEMPDIR does not count as one for
        // TEMP.
        for (const std::string& e : env) given = given || e.starts_with(prefix);
        if (const char* value = std::getenv(pass); value != nullptr && !given)
            env.push_back(prefix + value);
    }
    const auto outFile = scratch / "stdout", errFile = scratch / "stderr";
#ifdef _WIN32
    std::wstring commandLine = detail::quotedArgument(program.wstring());
    for (const std::string& a : args) commandLine += L" " + detail::quotedArgument(detail::wide(a));
    std::wstring block;
    // Each entry ends in a null and one more ends the block: A=1, null, B=2, null, null.
    for (const std::string& e : env) block += detail::wide(e) + L'\0';
    block += L'\0';
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Shared for writing too: under wine an earlier run's handle on these
    // files can outlive its process for a moment, and a create that failed
    // here would leave that run's output to be read as this one's.
    const auto create = [&](const std::filesystem::path& file) {
        return CreateFileW(file.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE out = create(outFile), err = create(errFile);
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
        if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
        return {-1, "", "cannot capture the output in " + scratch.string() + " (error " +
                            std::to_string(error) + ")"};
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write to the command line, so it gets a buffer of our own. The TRUE lets
    // the child inherit the two output handles.
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT, block.data(),
                                        workFolder.c_str(), &startup, &process);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) return {-1, "", "cannot start " + program.string()};
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {static_cast<int>(code), fileText(outFile), fileText(errFile)};
#else
    args.insert(args.begin(), program.string());
    const pid_t pid = fork();
    if (pid == 0) {
        // After this, relative paths resolve from workFolder, while the parent still reads the
        // output files from its own folder; program and scratch should therefore be absolute.
        if (chdir(workFolder.c_str()) != 0) _exit(126);
        if (!freopen(outFile.c_str(), "w", stdout) || !freopen(errFile.c_str(), "w", stderr))
            _exit(126);
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        for (std::string& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        // execve does not search PATH, so program has to be a path; PATH is only handed on to the
        // child.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileText(outFile), fileText(errFile)};
#endif
}

}  // namespace ratedesk::test
