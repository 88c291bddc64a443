// The interrupt save the camp makes when the player leaves the dungeon for the title:
// a save point written at once to the interrupt slot (save 111), titled with the
// camp's comment and labelled with the label the battle was entered under, so that
// the next start can resume the expedition. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace quenlow::system {

// The save point's result (save_result_t).
int32_t WriteInterruptSave(const std::string& comment);

}  // namespace quenlow::system
