#pragma once
// Runs the console driver as its own process, with an argument list and no
// shell, and gives its status and standard output.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace zembrik::test {

struct ConsoleRun {
    int status = -1;
    std::string out;
};

// Starts the console driver without waiting for it; its standard output
// goes to `capture`, and `env` ("NAME=value") joins its environment. The
// process's id, or -1.
inline pid_t startConsole(const std::vector<std::string>& args, const std::string& capture,
                          std::vector<std::string> env = {})
{
    std::vector<std::string> all{ZEMBRIK_ENGINE_CONSOLE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline ConsoleRun runConsole(const std::vector<std::string>& args)
{
    const std::string capture = "console_out_" + std::to_string(::getpid()) + ".txt";
    ConsoleRun run;
    if (const pid_t pid = startConsole(args, capture); pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -2;
    }
    std::ifstream in(capture, std::ios::binary);
    run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    ::unlink(capture.c_str());
    return run;
}

} // namespace zembrik::test
