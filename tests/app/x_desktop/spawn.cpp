/*
 * Starts a program with posix_spawn; the descriptor changes apply in the child only, so the
 * caller's own output is untouched.
 */
#include "tests/app/x_desktop/spawn.h"

#include <fcntl.h>
#include <spawn.h>

namespace x_input {

pid_t SpawnQuietly(std::vector<std::string> args, std::vector<std::string> env, int pass_fd) {
    // These arrays point into args and env, which must outlive the spawn call.
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (pass_fd >= 0) posix_spawn_file_actions_adddup2(&actions, pass_fd, 3);
    pid_t pid = 0;
    // No PATH search takes place, so args[0] must be a usable path.
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : 0;
}

}  // namespace x_input
