#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ratedesk::test {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs program with args in workFolder, with exactly env plus PATH, the
// sanitizers' options and DISPLAY (unless env sets them); stdout and stderr
// go through files in scratch.
inline ProgramRun runProgram(const std::filesystem::path& program, std::vector<std::string> args,
                             const std::filesystem::path& workFolder, std::vector<std::string> env,
                             const std::filesystem::path& scratch) {
    for (const char* pass : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "DISPLAY"}) {
        const std::string prefix = std::string(pass) + "=";
        bool given = false;
        for (const std::string& e : env) given = given || e.starts_with(prefix);
        if (const char* value = std::getenv(pass); value != nullptr && !given)
            env.push_back(prefix + value);
    }
    args.insert(args.begin(), program.string());

    const auto outFile = scratch / "stdout", errFile = scratch / "stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workFolder.c_str()) != 0) _exit(126);
        if (!freopen(outFile.c_str(), "w", stdout) || !freopen(errFile.c_str(), "w", stderr))
            _exit(126);
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        for (std::string& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileText(outFile), fileText(errFile)};
}

}  // namespace ratedesk::test
