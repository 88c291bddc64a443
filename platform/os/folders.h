// The folders of a running game.
//
// Program folder: the executable's folder, or $QUENLOW_PROGRAM_DIR when set.
// Documents: $XDG_DATA_HOME (default ~/.local/share). Temporary: $TMPDIR or /tmp.
// Settings: $XDG_CONFIG_HOME (default ~/.config). Every folder is returned as an
// absolute UTF-8 path ending in '/'. Values are read from the environment on each
// call, so tests may point them elsewhere.
//
// The game names its files in Shift-JIS: a program, documents or temporary folder
// whose path holds characters Shift-JIS lacks (an accented letter, say) is returned
// as "/proc/self/fd/N/", a name of the same folder through a handle kept open for
// the life of the process. That name holds inside this process only: a path shown to
// the player or handed to another program goes through RealPath first.
#pragma once

#include <string>

namespace platform::os {

// Full path of the program file. With $QUENLOW_PROGRAM_DIR set, that folder
// followed by the executable's own file name.
std::string ModuleFilePath();
// The program file as the system runs it (/proc/self/exe), whatever
// $QUENLOW_PROGRAM_DIR says; empty when the system does not tell.
std::string ExecutableFile();
std::string ProgramFolder();
std::string DocumentsFolder();
std::string TempFolder();
std::string ConfigFolder();

// `path` (UTF-8, '/' separators) with a folder named through a kept handle written as
// its own path again; any other path unchanged.
std::string RealPath(const std::string& path);

}  // namespace platform::os
