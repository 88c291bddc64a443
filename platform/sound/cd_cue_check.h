// What is wrong with a cue sheet that libcdio could not open, in words a player can
// act on: the file is missing, is no cue sheet, or names a data file that is missing.
#pragma once

#include <string>

namespace platform::sound::cd_disc {

// Empty when this check finds nothing wrong (the fault is then libcdio's to tell).
std::string CueSheetProblem(const std::string& path);

}  // namespace platform::sound::cd_disc
