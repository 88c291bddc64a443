/*
 * Spawns a child that inherits this process's environment, and later polls it by process id
 * without blocking.
 */
#include "platform/os/programs.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::os {

int64_t StartProgram(const std::string& path, const std::vector<std::string>& arguments) {
    if (path.empty() || access(path.c_str(), X_OK) != 0) return -1;
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into `words`, which must stay unchanged until posix_spawn returns.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

bool ProgramEnded(int64_t process) {
    if (process <= 0) return true;
    int status = 0;
    const pid_t done = waitpid(static_cast<pid_t>(process), &status, WNOHANG);
    // A second call after the child was reaped gets -1, which also counts as ended.
    return done != 0;  // ended, or not a child of ours any more
}

}  // namespace platform::os
