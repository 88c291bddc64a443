/*
 * Chooses the run's current floor and builds it into the battle. btl_init_floor and btl_next_floor
 * settle on a floor record and leave it in the run's numbered values: 6 holds the kind word, 7 the
 * floor id and 18 the second word. load_stratum later reads those three back into floor_info,
 * works out the weather and picks a raw or a sized build by the floor's kind, so the values must
 * be set before it runs. Both builds end in finish_floor, which checks the field name before field
 * files are loaded, and a build that fails goes through abandon_floor. The remaining functions
 * answer questions about names, terrain, entry floors and facing from the same records.
 */
#include "battle/system/floor_setup.h"

#include <cmath>
#include <numbers>

#include "battle/stratum/grid.h"
#include "battle/system/battle_service_install.h"
#include "battle/system/battle_system.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/bt_text_hooks.h"
#include "data/drop_tables.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "olib/checked_format.h"
#include "olib/float_utils.h"
#include "olib/log_stream.h"

namespace quenlow::battle {

namespace {

constexpr const char* kSource = "battle\\btSystem";

// Flags in the top byte of a floor's kind word. Below them, bits 16 to 23 hold the kind and the
// low 16 bits the number shown in floor names.
constexpr uint32_t kNameTakesNumber = 1u << 24;
[[maybe_unused]] constexpr uint32_t kKeepsKind3 = 1u << 26;  // named for the record; nothing here reads it
constexpr uint32_t kFixedCell = 1u << 29;
constexpr uint32_t kNoNameFormat = 1u << 30;

// Swaps only the kind byte: with_kind(0x0203000A, 1) gives 0x0201000A. The mask on kind keeps an
// oversized value from spilling into the flags above it.
uint32_t with_kind(uint32_t word, int32_t kind) {
    return (word & ~0x00FF0000u) | (static_cast<uint32_t>(kind & 0xFF) << 16);
}

// Gives the maze rank of the listed dungeons. Others yield 0, which btl_init_floor raises to 1
// when a dungeon mode is on.
int32_t dungeon_level_of(int32_t dungeon_id) {
    switch (static_cast<uint32_t>(dungeon_id)) {
        case 0x25100004u:
            return 1;
        case 0x25100005u:
            return 2;
        case 0x25100006u:
        case 0x25100007u:
            return 3;
        default:
            return 0;
    }
}

// A draw in [0, 1) from the run's weather engine; the dungeon section is marked changed.
double weather_draw() {
    return Xorshift::canonical_double(data::get_dungeon_section().engine(data::dungeon_engine_t::weather));
}
// Draws from the general engine, so side floor rolls do not shift the sequence the weather draws
// take.
double side_floor_draw() {
    return Xorshift::canonical_double(data::get_dungeon_section().engine(data::dungeon_engine_t::general));
}

// A chance of 1 or more, or of 0 or less, is settled without calling draw, so the generator does
// not advance. Adding a draw there would change each later result of the same engine.
bool chance_holds(double p, double (*draw)()) {
    if (p >= 1.0) return true;
    if (p <= 0.0) return false;
    return p > draw();
}

// Without an installed text hook the result is empty, which the name functions take as "no text"
// and fall back on.
std::string text_of(int32_t group, int32_t id) {
    if (!bt_text_hooks::get_text) return {};
    return bt_text_hooks::get_text(group, id).to_std_string();
}

std::string dungeon_name(const info::floorinf_t& record) {
    return text_of(1, record.dungeon_id());
}

bool identifier_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Turns a record's kind word into the one the run uses. A record of kind 3 without bit 26 starts
// as kind 2 with bit 25 set, but a positive maze rank sends kind 2 straight to kind 3 with bit 25
// cleared. For example, 0x0003000A is stored as 0x0202000A at rank 0 and as 0x0003000A at rank 1.
// maze_rank must therefore be current before the call.
bool apply_floor_record(const info::floorinf_t& record) {
    const uint32_t w = record.kind_word();
    // h is the upper half of the word, so 0x200 and 0x400 here are bits 25 and 26 of the whole.
    uint32_t h = w >> 16;
    int32_t kind = static_cast<int32_t>(h & 0xFFu);
    if (kind == 3 && (h & 0x400u) == 0) {
        kind = 2;
        h |= 0x200u;
    }
    if (kind == 2 && data::game_data().inf.maze_rank > 0) {
        kind = 3;
        h &= ~0x200u;
    }
    h = (h & ~0xFFu) | static_cast<uint32_t>(kind);
    data::set_ivalue(18, record.second_word());
    data::set_ivalue(7, record.floor_id());
    data::set_ivalue(6, static_cast<int32_t>((w & 0xFFFFu) | (h << 16)));
    if (kind != 1) data::set_ivalue(22, 0);
    return true;
}

// Accepts a dungeon id (top byte 0x25) or a floor id and returns the dungeon id of the floor
// entered, or 0 when there is none. The floor context is written before the lookup, so it has
// changed even when 0 is returned. With mode_switch 0, the mode and the maze rank are both 0.
int32_t btl_init_floor(int32_t id, int32_t mode_switch, int32_t argument, bool flag) {
    int32_t mode = 0;
    if (mode_switch != 0) {
        if ((static_cast<uint32_t>(id) >> 24) == 0x25u) {
            mode = dungeon_mode_of(id);
        } else if (const info::floorinf_t* own = find_floorinf(id)) {
            mode = dungeon_mode_of(own->dungeon_id());
        }
    }
    data::floor_context_t& inf = data::game_data().inf;
    inf.floor_parameter = argument;
    inf.dungeon_mode = mode;
    inf.maze_rank = mode != 0 ? 1 : 0;
    inf.floor_flag = flag;

    const info::floorinf_t* record = find_floorinf_for(id);
    if (record == nullptr) {
        get_logstream() << kSource << "(" << 5758 << "): error: floor not found. " << std::hex << id
                        << std::dec << std::endl;
        return 0;
    }
    // Has to come before apply_floor_record, which reads maze_rank to decide between kinds 2 and
    // 3. Dungeon 0x25100005 gives 2 here; an unlisted one gives 1.
    if (mode != 0) inf.maze_rank = std::max(dungeon_level_of(record->dungeon_id()), 1);
    apply_floor_record(*record);
    return record->dungeon_id();
}

// Moves the run on one step, which may be another kind of the same floor instead of the next
// record. The checks run in order: c forces kind 4, b may keep the run on a side or kind 3 floor,
// kind 2 becomes kind 3 unless a is set, and kind 4 returns to kind 0. Only when none applies is
// the table searched. False means no floor is set or no later record exists.
bool btl_next_floor(bool a, bool b, bool c) {
    const int32_t f = data::get_ivalue(7);
    const uint32_t k = static_cast<uint32_t>(data::get_ivalue(6));
    const int32_t o = data::get_ivalue(33);
    // The requested floor in value 33 is good for one call: it is cleared before any return, even
    // when a kind change wins and the request goes unused.
    data::set_ivalue(33, 0);
    data::get_dungeon_section().mark_changed();
    if (k == 0) return false;
    const int32_t kind = floor_kind_of(k);
    if (c) {
        data::set_ivalue(6, static_cast<int32_t>(with_kind(k, 4)));
        return true;
    }
    if (b && kind == 0) {
        const double p = config_table_get_double(71, 0.5);
        // A nonzero value 22 grants the side floor without a draw. If the roll fails, control
        // drops through to the record search below.
        if (data::get_ivalue(22) != 0 || chance_holds(p, side_floor_draw)) {
            data::set_ivalue(6, static_cast<int32_t>(with_kind(k, 1)));
            return true;
        }
    } else if (b && kind == 3) {
        data::set_ivalue(22, 0);
        return true;
    }
    if (kind == 2 && !a) {
        // The floor id in value 7 stays, so this is the second stage of the same floor: 0x0202000A
        // becomes 0x0003000A.
        data::set_ivalue(6, static_cast<int32_t>(with_kind(k, 3) & ~(1u << 25)));
        data::set_ivalue(22, 0);
        return true;
    }
    if (kind == 4) {
        data::set_ivalue(6, static_cast<int32_t>(with_kind(k, 0)));
        data::set_ivalue(22, 0);
        return true;
    }
    // The search wants an id above key, so a request is lowered by one to let the requested floor
    // itself match: 120 gives key 119. The first match in table order wins, so the result relies
    // on how btFloor is ordered.
    const int32_t key = o != 0 ? o - 1 : f;
    const info::floorinf_t* end = btFloor.end();
    for (const info::floorinf_t* r = btFloor.begin(); r != end; ++r) {
        if (r->floor_id() > key) {
            data::set_ivalue(22, 0);
            return apply_floor_record(*r);
        }
    }
    return false;
}

// Returns a weather word with the weather number in the low byte and flags above it. It is not a
// pure query: it can mark a weather as seen in value 36 and advance the weather engine, so a
// second call for the same floor may differ.
uint32_t compute_floor_weather(const floor_info_t& info) {
    if (floor_kind_of(info.kind_word) == 2 || info.dungeon_mode == 3 || info.record == nullptr) return 0;
    const terrain_t terrain = btl_get_terrain(*info.record);
    if (!terrain.found) return 0;
    uint32_t word = 0;
    if ((terrain.record.raw[36] & 0x08u) != 0) word |= 0x0200u;
    const bool kind3 = floor_kind_of(info.kind_word) == 3;
    // The first time a weather with a positive chance comes up in the run, it is granted without a
    // draw and flagged 0x0100. After that, kind 3 floors and chances of 1 or more still skip the
    // draw; otherwise a chance of 0.25 holds on a draw of 0.2 and fails on 0.25.
    auto try_weather = [&](int32_t k, float x) {
        if (!(x > 0.0f)) return false;
        const int32_t seen = data::get_ivalue(36);
        if ((seen & (1 << k)) == 0) {
            data::set_ivalue(36, seen | (1 << k));
            word = (word & ~0xFFu) | 0x0100u | static_cast<uint32_t>(k);
            return true;
        }
        if (kind3 || x >= 1.0f || static_cast<double>(x) > weather_draw()) {
            word = (word & ~0xFFu) | static_cast<uint32_t>(k);
            return true;
        }
        return false;
    };
    // Weather 2 has priority, and weather 1 is tried only when it fails, so at most one is set.
    // Without the terrain flag, a first weather 2 gives 0x0502 and a later one 0x0402.
    if (try_weather(2, terrain.record.read_f32(32)))
        word |= 0x0400u;
    else if (try_weather(1, terrain.record.read_f32(28)))
        word |= 0x0200u;
    return word;
}

// A floor id is first resolved to its dungeon, so any floor of a dungeon leads to the same entry
// floor. 0 stands for not found.
int32_t btl_find_entry_floor_serial(int32_t id) {
    int32_t dungeon = id;
    if ((static_cast<uint32_t>(id) >> 24) != 0x25u) {
        const info::floorinf_t* own = find_floorinf(id);
        if (own == nullptr) return 0;
        dungeon = own->dungeon_id();
    }
    const info::floorinf_t* first = find_floorinf_for(dungeon);
    return first != nullptr ? first->floor_id() : 0;
}

// The format text is applied only with bit 24 set and bit 30 clear. A missing or unusable format
// falls back to the plain dungeon name; empty means no record or no name.
std::string btl_get_floor_name(int32_t floor_id) {
    const info::floorinf_t* record = find_floorinf(floor_id);
    if (record == nullptr) return {};
    const std::string name = dungeon_name(*record);
    if (name.empty()) return {};
    const uint32_t w = record->kind_word();
    if ((w & kNameTakesNumber) != 0 && (w & kNoNameFormat) == 0) {
        const std::string format = text_of(0, 169);
        std::string out;
        if (!format.empty() && checked_format(out, format.c_str(), "s", name.c_str())) return out;
    }
    return name;
}

std::string btl_get_floor_name_ex(int32_t floor_id) {
    const info::floorinf_t* record = find_floorinf(floor_id);
    if (record == nullptr) return {};
    const std::string name = dungeon_name(*record);
    if (name.empty()) return {};
    // Kind and number come from the run's current kind word, not from the record of floor_id,
    // which supplies only the name. On a kind 2 floor numbered 12, text 167 is filled with the
    // name and 12.
    const uint32_t v6 = static_cast<uint32_t>(data::get_ivalue(6));
    const std::string format = text_of(0, 165 + floor_kind_of(v6));
    if (format.empty()) return name;
    std::string out;
    if (checked_format(out, format.c_str(), "sd", name.c_str(), static_cast<int>(v6 & 0xFFFFu))) return out;
    return name;
}

// The caller must check found: without a matching field record the returned terrain is only
// default data.
terrain_t btl_get_terrain(const info::floorinf_t& record) {
    terrain_t t;
    const std::string key = field_key(record.field_name());
    if (const stratum::fieldinf_t* found = btField.find(std::string_view(key))) {
        t.record = *found;
        t.found = true;
    }
    return t;
}

// Direction in eighths of a turn from a unit at (x, y) towards the active player. It is 4 without
// a battle or player, and -1 when a coordinate is unset or both centres coincide.
int32_t btl_get_opposite_dir(int32_t x, int32_t y, int32_t unit_kind_id) {
    const battle_system_t* system = battle_system();
    if (system == nullptr) return 4;
    const auto player = system->get_active_player();
    if (!player) return 4;
    auto coordinate = [](int32_t v) {
        // An unset coordinate becomes NaN, which carries through the sums below and is caught by
        // the isnan test.
        return v == stratum::kUnsetCoord ? std::nanf("") : static_cast<float>(v + 2);
    };
    float px = coordinate(x), pz = coordinate(y);
    if (const info::unitinf_t* kind = find_unitinf(unit_kind_id)) {
        // Moves from the unit's corner cell to the middle of its footprint: a size of 3 adds 1.0,
        // and a size of 1 or less adds nothing.
        const float grow = static_cast<float>(std::max(kind->read_i32(16) - 1, 0)) * 0.5f;
        px += grow;
        pz += grow;
    }
    const stratum::float2_t c = stratum::grid_area_center(player->area());
    const float dx = c.x - px, dz = c.z - pz;
    if (std::isnan(dx) || std::isnan(dz) || (dx == 0.0f && dz == 0.0f)) return -1;
    // The quarter turn makes 0 point to negative z, 2 to positive x, 4 to positive z and 6 to
    // negative x. The angle can be negative: a player towards negative x and z equally gives -1,
    // which the last line wraps to 7.
    const float angle = std::atan2(dz, dx) + 1.5707964f;
    const double eighths = round_half_even(8.0 * static_cast<double>(angle) / (2.0 * std::numbers::pi));
    const int32_t dir = static_cast<int32_t>(std::fmod(eighths, 8.0));
    return dir < 0 ? dir + 8 : dir;
}

// A bare name is doubled, so "cave" becomes "cave\cave". A name that already has a separator comes
// out unchanged.
std::string field_key(std::string_view name) {
    const size_t cut = name.rfind('\\');
    if (cut == std::string_view::npos) return std::string(name) + "\\" + std::string(name);
    return std::string(name.substr(0, cut)) + "\\" + std::string(name.substr(cut + 1));
}

// Accepts letters, digits and underscores in segments parted by single backslashes, so dots,
// slashes and colons never reach a file name. The name must also have a btField record under its
// key.
bool field_name_usable(std::string_view name) {
    if (name.empty() || name.size() >= info::floorinf_t::kFieldNameSize) return false;
    bool segment_start = true;
    for (const char ch : name) {
        if (ch == '\\') {
            if (segment_start) return false;  // a leading or doubled separator
            segment_start = true;
            continue;
        }
        if (!identifier_char(ch)) return false;
        segment_start = false;
    }
    // Still being at a segment start here means the name ended in a separator.
    if (segment_start) return false;
    return btField.find(std::string_view(field_key(name))) != nullptr;
}

// ---- building the floor into the battle -------------------------------------------------------------

bool battle_system_t::load_stratum(bool field_flag) {
    floor_info.kind_word = static_cast<uint32_t>(data::get_ivalue(6));
    floor_info.floor_id = data::get_ivalue(7);
    floor_info.floor_word = data::get_ivalue(18);
    floor_info.record = find_floorinf(floor_info.floor_id);
    // Needs kind_word and record from the lines above, and copes with a null record by returning
    // 0.
    floor_weather = compute_floor_weather(floor_info);
    // The enemy lottery is the floor's: a new floor fills it again on its first draw
    // (its engines and draw interval go on).
    if (enemy_distributer) enemy_distributer->entries.clear();
    mode = static_cast<uint8_t>(floor_kind_of(floor_info.kind_word));
    note_floor_reinforcement(*this);
    const info::floorinf_t* record = floor_info.record;
    if (record == nullptr) return false;
    if (build_floor_of_kind(*record, field_flag)) return true;
    // A floor that cannot be made leaves nothing behind: the run goes on without it.
    get_logstream() << kSource << "(" << __LINE__ << "): error: the floor cannot be built. " << std::hex
                    << floor_info.floor_id << " kind " << std::dec << floor_kind_of(floor_info.kind_word)
                    << std::endl;
    return abandon_floor();
}

// Kinds 1 to 5 have their own source of layout and size; the rest share the default. There, a
// record with bit 29 set and cells 7 by 5 is built at that size, while a cell_z of 0 means no size
// is given and selects the raw build.
bool battle_system_t::build_floor_of_kind(const info::floorinf_t& floor_record, bool field_flag) {
    const info::floorinf_t* record = &floor_record;
    const counted_string_t name = counted_string_t::from_std_string(std::string(record->field_name()));
    const int32_t kind = floor_kind_of(floor_info.kind_word);
    switch (kind) {
        case 1:
        case 4:
            return load_raw_stratum(2, record->map_argument(), name, 2, field_flag);
        case 2:
            return load_stratum_at(config_table_get_int(77, 5), config_table_get_int(78, 5), name, 2,
                                   field_flag);
        case 3:
            if (record->cell_z() == 0)
                return load_raw_stratum(1, record->map_argument(), name, 2, field_flag);
            return load_stratum_at(record->cell_x(), record->cell_z(), name, 2, field_flag);
        case 5:
            return load_stratum_at(config_table_get_int(79, 9), config_table_get_int(80, 9), name, 2,
                                   field_flag);
        default:
            if ((floor_info.kind_word & kFixedCell) == 0 || record->cell_z() == 0)
                return load_raw_stratum(0, record->map_argument(), name, 2, field_flag);
            return load_stratum_at(record->cell_x(), record->cell_z(), name, 2, field_flag);
    }
}

// Builds from the run's seed and a map argument, with the room size decided by the builder. The
// size stays 0 by 0 until the build succeeds.
bool battle_system_t::load_raw_stratum(int32_t map_mode, int32_t map_argument,
                                       const counted_string_t& field_name, int32_t field_mode,
                                       bool field_flag) {
    floor_info.room_size_x = 0;
    floor_info.room_size_z = 0;
    stratum_request = std::make_unique<stratum_request_t>();
    stratum_request->kind = 1;
    stratum_request->field_mode = field_mode;
    stratum_request->map_argument = map_argument;
    stratum_request->field_name = field_name;
    stratum.release();
    // Must follow release at once: floor is a plain pointer into the stratum and would otherwise
    // still point at the released floor during the build.
    publish_floor();
    const ROGUE::floor_seed_t seed{system_t::seed[0], system_t::seed[1], system_t::seed[2],
                                   system_t::seed[3]};
    stratum::cell_t size{0, 0};
    if (!stratum.build_stratum(seed, this, this, map_mode, static_cast<uint32_t>(map_argument), size))
        return abandon_floor();
    publish_floor();
    floor_info.room_size_x = size.x;
    floor_info.room_size_z = size.z;
    return finish_floor(field_name, field_mode, field_flag);
}

// Builds at a size known beforehand through an installed service; without that service the floor
// is abandoned. The request keeps the size in 16 bits, while floor_info holds the full values.
bool battle_system_t::load_stratum_at(int32_t x, int32_t z, const counted_string_t& field_name,
                                      int32_t field_mode, bool field_flag) {
    floor_info.room_size_x = x;
    floor_info.room_size_z = z;
    stratum_request = std::make_unique<stratum_request_t>();
    stratum_request->kind = 2;
    stratum_request->field_mode = field_mode;
    stratum_request->x = static_cast<int16_t>(x);
    stratum_request->z = static_cast<int16_t>(z);
    stratum_request->field_name = field_name;
    stratum.release();
    publish_floor();
    const auto& build_at = battle_services().build_floor_at;
    if (!build_at || !build_at(*this, stratum::cell_t{x, z})) return abandon_floor();
    // Picks up the floor the service left in stratum, since the earlier call published the emptied
    // one.
    publish_floor();
    return finish_floor(field_name, field_mode, field_flag);
}

bool battle_system_t::finish_floor(const counted_string_t& field_name, int32_t field_mode, bool field_flag) {
    // The field name comes from a script, a save or a data file: it names files only
    // as a plain identifier with its own "btField" record.
    if (!field_name_usable(field_name.to_std_string())) {
        get_logstream() << kSource << "(" << __LINE__ << "): error: bad field name. " << field_name.c_str()
                        << std::endl;
        return abandon_floor();
    }
    // The loader is optional and its outcome is not looked at, so from here on the floor counts as
    // built.
    const auto& load = battle_services().load_field_files;
    if (load) load(*this, field_name, field_mode, field_flag);
    return true;
}

// Always returns false, so failing steps can return it directly. A failed build may pass through
// here twice, once in the load function and again in load_stratum, so releasing an already empty
// stratum has to stay harmless.
bool battle_system_t::abandon_floor() {
    stratum.release();
    publish_floor();
    return false;
}

// Keeps floor equal to what stratum owns, null included. Call it after each change of stratum; the
// revision bump tells users of lowers_index that the floor has changed.
void battle_system_t::publish_floor() {
    floor = stratum.floor.get();
    lowers_index.bump_revision();
}

}  // namespace quenlow::battle
