// Starting another program of the game's folder and asking whether it has ended.
//
// The program is started directly with its arguments (no shell reads them), so a
// path or an argument cannot become a command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::os {

// Starts the program at `path` (UTF-8) with the arguments; its process id, or -1 when
// it is no executable file or cannot start.
int64_t StartProgram(const std::string& path, const std::vector<std::string>& arguments);
// True once the program has ended (it is then reaped); false while it runs.
bool ProgramEnded(int64_t process);

}  // namespace platform::os
