// Starting the programs that play the desktop (the X server, a window manager), their
// output dropped.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace x_input {

// Starts the program args[0] with its output dropped; its process id, 0 when it cannot start.
// A pass_fd of 0 or more is handed to the program as its descriptor 3.
pid_t SpawnQuietly(std::vector<std::string> args, std::vector<std::string> env, int pass_fd = -1);

}  // namespace x_input
