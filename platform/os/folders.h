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
// the life of the process.
#pragma once

#include <string>

namespace platform::os {

// Full path of the program file. With $QUENLOW_PROGRAM_DIR set, that folder
// followed by the executable's own file name.
std::string ModuleFilePath();
std::string ProgramFolder();
std::string DocumentsFolder();
std::string TempFolder();
std::string ConfigFolder();

}  // namespace platform::os
