// Running a program of the build as a user would, for what it answers at start.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace qx::test::web {

// Runs the program `args[0]` with the rest as its arguments, answering its exit code and
// its error stream.
inline int RunProgram(const std::vector<std::string>& args, std::string& err) {
    int pipeErr[2];
    if (pipe(pipeErr) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeErr[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeErr[0]);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeErr[1]);
    if (rc != 0) {
        close(pipeErr[0]);
        return -1;
    }
    char buf[512];
    for (ssize_t n; (n = read(pipeErr[0], buf, sizeof buf)) > 0;)
        err.append(buf, static_cast<size_t>(n));
    close(pipeErr[0]);
    int status;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace qx::test::web
