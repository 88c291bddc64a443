// The floors of a dungeon run: the rules by which the scripts choose the current
// floor (kept in game variables 6, 7, 18, 22, 33 and 36 and the "inf" globals of
// the saved game), the floor's weather, and the small queries about floors.
//
// The building of the chosen floor into the battle is the battle system's
// (load_stratum and the two loaders). A field name that reaches a path comes from
// a script, a save or a data file: it is used only when it is a plain identifier
// (segments of letters, digits and '_' joined by single backslashes) that names a
// "btField" record. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/record_types.h"

namespace quenlow::battle {

struct floor_info_t;

// Floor kinds (byte 2 of the kind word).
inline int32_t floor_kind_of(uint32_t kind_word) {
    return static_cast<int32_t>((kind_word >> 16) & 0xFFu);
}

// Takes the record as the current floor (variables 6, 7, 18 and 22); true.
bool apply_floor_record(const info::floorinf_t& record);
// Chooses the first floor of a dungeon, or a floor; the floor's dungeon id, or 0.
int32_t btl_init_floor(int32_t id, int32_t mode_switch, int32_t argument, bool flag);
// Moves on: c enters kind 4, b the side floors, otherwise the next floor record.
bool btl_next_floor(bool a, bool b, bool c);

// The weather word of a floor: byte 0 the weather kind (1 rain, 2 snow), byte 1
// flags (bit 0 first of its kind, bit 1 the field's flag or rain, bit 2 snow).
uint32_t compute_floor_weather(const floor_info_t& info);

int32_t btl_find_entry_floor_serial(int32_t id);
std::string btl_get_floor_name(int32_t floor_id);
std::string btl_get_floor_name_ex(int32_t floor_id);

struct terrain_t {
    stratum::fieldinf_t record{};
    bool found = false;
};
terrain_t btl_get_terrain(const info::floorinf_t& record);

// The direction from the point (script cells, minus 2) towards the active player:
// 0 to 7, -1 on the player's centre, 4 without a battle or a player.
int32_t btl_get_opposite_dir(int32_t x, int32_t y, int32_t unit_kind_id);

// The "btField" key of a field name: "folder\base", or "base\base" without a folder.
std::string field_key(std::string_view name);
// Whether a field name may name files: a plain identifier with a "btField" record.
bool field_name_usable(std::string_view name);

}  // namespace quenlow::battle
