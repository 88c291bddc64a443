#include "tests/app/x_desktop/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "tests/app/x_desktop/spawn.h"

extern char** environ;

namespace x_input {

VirtualDisplay::~VirtualDisplay() {
    Stop();
}

void VirtualDisplay::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

std::string VirtualDisplay::Start(int width, int height) {
    // The server picks a free display number itself and writes it to the pipe once it
    // takes connections: two test programs starting at once cannot take one number,
    // and no client connects before the server is up.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    if (fds[1] == 3) {  // a dup2 onto itself would keep close-on-exec
        const int moved = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
        close(fds[1]);
        fds[1] = moved;
    }
    std::vector<std::string> args = {kServer, "-displayfd", "3", "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     "-nolisten", "tcp",
                                     // Without it the server starts over when its last client leaves (a
                                     // one-shot tool such as setxkbmap), dropping that client's settings and
                                     // refusing the connections made meanwhile.
                                     "-noreset"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    pid_ = SpawnQuietly(args, env, fds[1]);
    close(fds[1]);
    std::string number;
    if (pid_ > 0) {
        // A machine loaded many times over can take far longer than an idle one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (number.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fds[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    const size_t end = number.find('\n');
    if (end == std::string::npos || end == 0) return {};
    return ":" + number.substr(0, end);
}

}  // namespace x_input
