// Opening the camp: a script opens a place by kind (`_DAT_Camp`), the dungeon its
// menu (command 1) or a shortcut key's slots (command 10). Both end in `start`, so at
// most one camp runs; a place that got no camp goes at once (and a script's place
// then hands back its initial "Result"). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quenlow::core {
class core_t;
}

namespace quenlow::camp {

class io_t;

inline constexpr int32_t kDungeonCampMenu = 1;
inline constexpr int32_t kDungeonShortcut = 10;

// Opens a place for the dungeon; the running camp's core (an older one when a camp
// was already open), empty when nothing runs. Other commands play "se003".
std::shared_ptr<core::core_t> open_from_dungeon(std::shared_ptr<io_t> io, int32_t command, int32_t parameter);

// Opens place `kind` for a script (1 rest camp, 2 shop of `ids`, 3 refinery, 4
// storage, 5 delivery box, 6 exchange shop of `ids`, 7 barn) over the running
// dungeon's data when there is one, else over the saved data. True when a camp
// runs, even an older one; false for another kind.
bool open_from_script(int32_t kind, const std::vector<int32_t>& ids);

// The data the camp works on for a script: the running dungeon's, else the saved.
std::shared_ptr<io_t> script_camp_io();

}  // namespace quenlow::camp
