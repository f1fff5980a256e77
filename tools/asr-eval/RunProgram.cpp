/*
 * Turns the strings into a null-ended argv, spawns the child with this process's environment and
 * waits for that child alone.
 */
#include "tools/asr-eval/RunProgram.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace samerti::asreval {

bool runProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // A child ended by a signal counts as a failure.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace samerti::asreval
