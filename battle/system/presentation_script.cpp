/*
 * Turns requests from Lua scripts and the battle logic into camera, pop-up, log and panel
 * commands, and decides whether a kotodama or youkon is granted. The script bodies read their Lua
 * arguments, look up the running battle and call the btl_ functions; install_presentation_services
 * offers the grant decisions to the skill logic. The btl_ functions that show something take the
 * facade from facade_of and queue nothing when it is null. Two things outlive a call: the deviltry
 * cache, checked against companion_serial and the table's generation, and system.spotlight, which
 * btl_look_boss creates and btl_look_player gives up.
 */
#include "battle/system/presentation_script.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "battle/base/interface.h"
#include "battle/base/logic_serial.h"
#include "battle/logic/services.h"
#include "battle/logic/texts.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/system/rewards.h"
#include "battle/system/script_api.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/btConfig.h"
#include "data/deviltry.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "data/run_state.h"
#include "engine/driver.h"
#include "engine/script/LuaScript.h"
#include "engine/script/lua_call.h"
#include "graphics/draw_device.h"
#include "platform/d3d/math.h"
#include "platform/d3d/types.h"

namespace quenlow::battle {

namespace {

using Interface::node_ptr;

constexpr int32_t kTextKotodama = 262;
constexpr int32_t kTextOneYoukon = 263;
constexpr int32_t kTextYoukon = 264;
constexpr int32_t kTextRotted = 265;
constexpr int32_t kTextSummonable = 291;
// The passives btl_rot_items works from: parameter 0 is the item id that rots, parameter 1 the id
// it becomes, the value is the ageing step and the rate its upper limit.
constexpr int32_t kRotPassive = 110;
constexpr double kLogLead = 0.25;

// Null when the battle has no interface, so callers test the result before queueing.
const Interface::interface_t* facade_of(const battle_system_t& system) {
    return system.interface ? system.interface->commands() : nullptr;
}

counted_string_t counted(const std::string& text) {
    return counted_string_t::from_std_string(text);
}

// Building a std::string from a null pointer is undefined, so null text becomes an empty string.
std::string narrow(const counted_string_t& text) {
    return text.c_str() != nullptr ? std::string(text.c_str()) : std::string();
}

// NaN marks a camera argument as not given. It compares unequal even to itself, so an == test
// could not find it.
bool is_nan(float v) {
    return std::isnan(v);
}

// The scene camera's reference time (the follow of the look-at point) and distance.
float camera_reference_time(battle_system_t& system) {
    return system.layer().view.camera_follow[0];
}
float camera_distance(battle_system_t& system) {
    return system.layer().writable_camera().distance;
}

// The bosses' bounding centre in cells, from the corner cells of every living boss.
bool boss_centre(const battle_system_t& system, platform::d3d::Vector3& centre) {
    std::vector<platform::d3d::Vector3> points;
    for (const auto& [id, unit] : system.units) {
        // Units of enemy rank count only while alive; a defeated boss no longer pulls the centre
        // towards itself.
        if (!unit || (unit->flags() & unit::kTypeRankEnemy) == 0 || !(unit::unit_is_alive(*unit))) continue;
        const stratum::both_edge_t& a = unit->area();
        // The area's end is exclusive, hence the -1: an area from 4 to 6 on x has its corners at
        // cells 4 and 5.
        for (const stratum::cell_t c :
             {stratum::cell_t{a.begin.x, a.begin.z}, stratum::cell_t{a.begin.x, a.end.z - 1},
              stratum::cell_t{a.end.x - 1, a.begin.z}, stratum::cell_t{a.end.x - 1, a.end.z - 1}})
            points.push_back({static_cast<float>(c.x), 0.0f, static_cast<float>(c.z)});
    }
    // Without a living boss the centre stays untouched, and btl_look_boss gives up on the false
    // result.
    if (points.empty()) return false;
    float radius = 0.0f;
    platform::d3d::ComputeBoundingSphere(points.data(), points.size(), sizeof(platform::d3d::Vector3),
                                         &centre, &radius);
    // The radius is not needed. A NaN centre is refused because it would carry through the sums in
    // btl_look_boss into the camera target.
    return !std::isnan(centre.x) && !std::isnan(centre.z);
}

// The deviltry lists of the current roster, kept for the process.
struct deviltry_cache_t {
    // Owned here, while current_deviltry_lists hands out a reference: a rebuild destroys the old
    // lists, so do not keep that reference across a later call.
    std::unique_ptr<deviltry_lists_t> lists;
    // Number of dvalet records with flag 0 at the last build; -1 can equal no count.
    int32_t built_for = -1;
    // Value of companion_serial at the last roster count.
    uint32_t serial = 0;
    bool seen = false;
    // The load of the table the entries point into (a reload builds the lists again).
    uint64_t table_generation = 0;
};
deviltry_cache_t& deviltry_cache() {
    static deviltry_cache_t cache;
    return cache;
}

// ---- script bodies -------------------------------------------------------------------------------

int32_t from_script_cell(int32_t v) {
    // Script cell 0 is grid cell 2. The unset marker passes unshifted, because btl_add_reward_item
    // compares against it to choose its own start cell.
    return v == stratum::kUnsetCoord ? v : v + 2;
}

float script_float(lua_State* L, int index) {
    // lua_tonumber gives 0 for a missing or non-numeric argument, so leaving a camera value out of
    // the call means 0; to leave it unset the script has to pass NaN.
    return static_cast<float>(lua_tonumber(L, index));
}

// The cell is the first corner of the player's area. Test `found` before using it, since without a
// player both coordinates are the unset marker.
stratum::cell_t player_cell(const battle_system_t& system, bool& found) {
    const auto player = system.get_active_player();
    found = player != nullptr;
    return player ? player->area().begin : stratum::cell_t{stratum::kUnsetCoord, stratum::kUnsetCoord};
}

// Arguments: x, z, direction, rare factor, kotodama level. The result is positive for a kotodama's
// kind, negative for a number of youkon, and 0 for neither.
int add_reward_item(lua_State* L) {
    battle_system_t* system = battle_system();
    if (system == nullptr) return push_script_int(L, 0);
    const stratum::cell_t cell{from_script_cell(script_int(L, 1)), from_script_cell(script_int(L, 2))};
    return push_script_int(
        L, btl_add_reward_item(*system, cell, script_int(L, 3), script_float(L, 4), script_int(L, 5)));
}

// Arguments: value, kind, whether to log. Returning 0 tells Lua that there are no results.
int popup_kotodama(lua_State* L) {
    battle_system_t* system = battle_system();
    const int32_t kind = script_int(L, 2);
    if (system == nullptr || kind == 0) return 0;
    const int32_t id = make_kotodama_id(script_int(L, 1), kind);
    bool found = false;
    const stratum::cell_t cell = player_cell(*system, found);
    if (found) btl_popup_kotodama(*system, id, lua_toboolean(L, 3) != 0, cell);
    return 0;
}

// Arguments: count, whether to log. Counts below 1 are ignored, so a script that forwards the
// negative answer of _BTL_AddRewardItem has to negate it first.
int popup_youkon(lua_State* L) {
    battle_system_t* system = battle_system();
    const int32_t count = script_int(L, 1);
    if (system == nullptr || count < 1) return 0;
    bool found = false;
    const stratum::cell_t cell = player_cell(*system, found);
    if (found) btl_popup_youkon(*system, count, lua_toboolean(L, 2) != 0, cell);
    return 0;
}

int look_player(lua_State* L) {
    battle_system_t* system = battle_system();
    return push_script_bool(L, system != nullptr && btl_look_player(*system, script_float(L, 1)));
}

int look_boss(lua_State* L) {
    battle_system_t* system = battle_system();
    if (system == nullptr) return push_script_bool(L, false);
    constexpr float kRadiansPerDegree = 0.017453292f;
    // Arguments 5, 6 and 8 (yaw, pitch, zoom) come in degrees: 90 becomes about 1.571. NaN stays
    // NaN and so remains "not given".
    auto angle = [L](int index) {
        const float v = script_float(L, index);
        return is_nan(v) ? v : v * kRadiansPerDegree;
    };
    return push_script_bool(
        L, btl_look_boss(*system, script_int(L, 1), script_float(L, 2), script_float(L, 3),
                         script_float(L, 4), angle(5), angle(6), script_float(L, 7), angle(8),
                         script_float(L, 9), script_float(L, 10)));
}

int added_summons(lua_State*) {
    if (battle_system_t* system = battle_system()) btl_added_summons(*system);
    return 0;
}

}  // namespace

int32_t make_kotodama_id(int32_t value, int32_t kind) {
    if (value == 0 || kind == 0) return 0;
    // The mask drops the category byte, so a full id works as well as a bare number. Value 123
    // with kind 1 gives 120 and the id 0x08100078.
    const uint32_t c = (static_cast<uint32_t>(value) & 0x00FFFFFFu) / 10u * 10u;
    const uint32_t k = static_cast<uint32_t>(kind) & 0x0Fu;
    // Non-zero arguments can still reduce to nothing: value 5 rounds to 0 and kind 16 has no low
    // bits.
    if (k == 0 && c == 0) return 0;
    return static_cast<int32_t>(0x08000000u | k << 20 | c);
}

std::string kotodama_gain_text(int32_t id) {
    bt_text_message_t message = get_bt_plain_text(kTextKotodama);
    message.fill_name(id);
    return narrow(message.to_narrow());
}

std::string youkon_gain_text(int32_t count) {
    // A single youkon has a text of its own without a number; any other count goes into the
    // numbered text.
    if (count == 1) return narrow(get_bt_plain_text(kTextOneYoukon).to_narrow());
    return narrow(get_bt_plain_text(kTextYoukon).fill_number(count).to_narrow());
}

void btl_popup_kotodama(battle_system_t& system, int32_t id, bool show_log, stratum::cell_t cell) {
    const Interface::interface_t* f = facade_of(system);
    if (f == nullptr) return;
    const node_ptr pop = f->get_sub_container()->push(f->pop_kotodama_at(cell, id));
    // The pop-up is queued even for id 0; only the log line is left out, as there is no kotodama
    // to name.
    if (show_log && id != 0)
        pop->push(f->wait_time(kLogLead))->push(f->log(logic_serial, counted(kotodama_gain_text(id))));
}

void btl_popup_youkon(battle_system_t& system, int32_t count, bool show_log, stratum::cell_t cell) {
    const Interface::interface_t* f = facade_of(system);
    if (f == nullptr) return;
    const node_ptr pop = f->get_sub_container()->push(f->pop_kotodama_at2(cell, count));
    if (show_log && count > 0)
        pop->push(f->wait_time(kLogLead))->push(f->log(logic_serial, counted(youkon_gain_text(count))));
}

int32_t btl_get_opened_kotodama(battle_system_t& system, int32_t level, bool boss) {
    // Level 123 asks for 120. Level 7 becomes 0, for which make_kotodama_id returns 0, so it
    // grants nothing.
    const int32_t v = level / 10 * 10;
    lua_State* L = GetScriptState();
    if (L == nullptr) return 0;
    {
        // A missing function, a failed call or an answer that is not a number counts
        // as opened: nothing is granted.
        lua::call_t call(L);
        lua_getglobal(L, "BTL_GetOpenedKotodama");
        lua_pushnumber(L, v);
        const lua::LuaCallResult result = call.call_if_defined(true);
        if (!result.success || result.count < 1 || lua_type(L, result.index(0)) != LUA_TNUMBER) return 0;
        // A non-zero answer means the kotodama is already opened.
        if (lua_tonumber(L, result.index(0)) != 0) return 0;
    }
    const int32_t k = make_kotodama_id(v, 1);
    if (k == 0 || get_bt_text(1, k).empty()) return 0;
    // Whatever the array's name suggests, a set flag permits the grant: index 0 for common
    // enemies, 1 for bosses. youkon_drop_kind uses 2 and 3 in the same way.
    if (!system.state.cancel_flags[boss ? 1 : 0]) return 0;
    const double p = config_table_get_double(42, 0.0);
    // The roll comes last, so the dungeon's general engine is left alone when an earlier check has
    // refused the grant.
    return data::chance_test(data::get_dungeon_section().engine(data::dungeon_engine_t::general), p) ? k : 0;
}

int32_t youkon_drop_kind(battle_system_t& system, bool boss, bool second_chance) {
    // The stored amount must lie below the configured limit: with a limit of 50, 49 may still gain
    // and 50 may not. A negative limit counts as 0.
    if (!(data::get_ivalue(4) < std::max(config_table_get_int(169, 999), 0))) return 0;
    if (!system.state.cancel_flags[boss ? 3 : 2]) return 0;
    const info::floorinf_t* record = system.floor_info.record;
    if (record == nullptr) return 0;
    // A boss drops at 100 percent once the checks above pass. Common enemies use the floor's first
    // or second float: 2.5 there becomes a probability of 0.025.
    const double percent = boss ? 100.0 : record->read_f32(kYoukonChanceOffset + (second_chance ? 4 : 0));
    const double p = percent * 0.01;
    Xorshift::xorshift_t<32>& engine = data::get_dungeon_section().engine(data::dungeon_engine_t::general);
    // This kind is what youkon_count expects as its argument.
    return data::chance_test(engine, p) ? (boss ? 2 : 1) : 0;
}

int32_t youkon_count(const battle_system_t& system, int32_t kind) {
    if (kind == 0) return 0;
    const info::floorinf_t* record = system.floor_info.record;
    if (record == nullptr) return 1;
    // The byte is signed, so 0xFF reads as -1; btl_add_reward_item therefore tests for a count of
    // at least 1.
    return static_cast<int8_t>(record->raw[kYoukonCountOffset + (kind == 2 ? 1 : 0)]);
}

bool note_defeated_boss_family(const battle_system_t& system, std::set<int32_t>& families,
                               const unit::unit_t& unit) {
    if ((unit.flags() & unit::kTypeRankEnemy) == 0) return false;
    // A boss without a race record, or without this bit, belongs to no family: it counts by itself
    // and nothing is noted.
    if (unit.race == nullptr || (unit.race->raw[71] & 0x20) == 0) return true;
    // Race ids that share their tens form a family: 231 and 238 both give the key 230.
    const int32_t key = unit.race_id() / 10 * 10;
    if (families.count(key) != 0) return false;
    for (const auto& [id, other] : system.units) {
        // The unit itself is left out, so the result does not depend on whether it already counts
        // as dead. Units with party flags are not opponents here.
        if (!other || other.get() == &unit || other->party_flags() != 0) continue;
        if (other->race_id() / 10 * 10 == key && unit::unit_is_alive(*other)) return false;
    }
    // From now on further members of this family get false, so a family is reported once per set.
    families.insert(key);
    return true;
}

const deviltry_lists_t& current_deviltry_lists() {
    deviltry_cache_t& cache = deviltry_cache();
    const uint64_t table_generation = btDeviltry.generation();
    const bool reloaded = cache.table_generation != table_generation;
    // Cheap test first: the roster is counted again only when the serial moved, the table was
    // reloaded or nothing has been built yet.
    if (!cache.seen || cache.serial != companion_serial || !cache.lists || reloaded) {
        int32_t kinds = 0;
        for (const auto& [id, record] : data::game_data().dvalet.get())
            if (record.flag == 0) ++kinds;
        // The lists depend on the count alone, so a moved serial with the same number of valets
        // keeps them. A reload forces a build even then, since the entries point into the old
        // table.
        if (!cache.lists || cache.built_for != kinds || reloaded) {
            cache.lists = std::make_unique<deviltry_lists_t>(deviltry_lists_for_level(kinds));
            cache.built_for = kinds;
            cache.table_generation = table_generation;
        }
        // Stored even when the lists were kept; otherwise each later call would count the roster
        // again.
        cache.serial = companion_serial;
        cache.seen = true;
    }
    return *cache.lists;
}

void btl_added_summons(battle_system_t& system) {
    // Must be collected before the serial moves, while the cache still holds the lists from before
    // the roster changed. If the cache was empty, both passes see the same roster and nothing is
    // logged.
    std::set<const deviltry_runtime_t*> before;
    for (const deviltry_entry_t& entry : current_deviltry_lists().entries) before.insert(entry.runtime);
    // Makes the next current_deviltry_lists call count the roster again.
    ++companion_serial;
    const Interface::interface_t* f = facade_of(system);
    for (const deviltry_entry_t& entry : current_deviltry_lists().entries) {
        if (entry.runtime == nullptr || before.count(entry.runtime) != 0 || f == nullptr) continue;
        bt_text_message_t message = get_bt_plain_text(kTextSummonable);
        logic::fill_skill_name(message, entry.runtime->skill_id());
        f->get_sub_container()->push(f->log(logic_serial, message.to_narrow()));
    }
}

bool btl_rot_items(battle_system_t& system) {
    if (((system.floor_weather >> 8) & 0x04u) != 0) return false;
    const auto player = system.get_active_player();
    if (!player) return false;
    data::item_list_t& list = data::items_list();
    std::vector<data::item_t>& items = list.modify_entries();
    // The map's counts go unused: holding the same passive twice neither rolls nor ages twice.
    const std::map<const info::passiveinf_t*, int32_t> passives = player->passive_effects_of(kRotPassive);
    const Interface::interface_t* f = facade_of(system);

    bool rotted = false;
    bool sound_played = false;
    for (const auto& [passive, count] : passives) {
        const int32_t source = passive->parameter(0);
        const int32_t target = passive->parameter(1);
        const info::unitinf_t* target_record = find_unitinf(target);
        // An unknown target id stops the change but not the ageing below, which does not look at
        // the target.
        if (target_record == nullptr) continue;
        for (data::item_t& item : items) {
            if (item.id != source) continue;
            const double value = item.is_equipment() ? 0.0 : item.rot;
            // Rot is a percentage: at 20 the item changes with a chance of 0.2 in this call. The
            // roll sees the rot from before this call's ageing.
            if (!data::chance_test(system.state.rng_item, value / 100.0)) continue;
            // Unidentified items change silently. The sound plays at most once per call, however
            // many items rot.
            if (item.is_identified() && f != nullptr) {
                bt_text_message_t message = get_bt_plain_text(kTextRotted);
                // Filled in before the id changes, so the line names the item that rotted and not
                // what it became.
                unit::item_display_name_with_count(message, item);
                node_ptr line = f->get_main_container()->push(f->log(logic_serial, message.to_narrow()));
                if (!sound_played) line->push(f->play_se_cstr("ef098", 1.0f));
                sound_played = true;
            }
            // The id and the record pointer must change together. Clearing rot means that a later
            // passive with this new id as its source rolls at 0 percent.
            item.id = target;
            item.info = target_record;
            item.rot = 0.0f;
            rotted = true;
        }
    }
    // Ageing: rot belongs to items that are not equipment.
    for (const auto& [passive, count] : passives) {
        const int32_t source = passive->parameter(0);
        const float step = passive->value();
        const float maximum = passive->rate();
        for (data::item_t& item : items) {
            if (item.id != source || item.is_equipment()) continue;
            // The lower bound of 1 is applied last and wins over the maximum. With step 2 and
            // maximum 50, rot 0 becomes 2 and 49 becomes 50.
            item.rot = std::max(std::min(item.rot + step, maximum), 1.0f);
        }
    }
    return rotted;
}

bool btl_look_player(battle_system_t& system, float duration) {
    // While fast-forward is requested the camera jumps. Otherwise a NaN duration is passed on,
    // except to the view change below, which needs a time of its own.
    const float t = core::core_t::fast_forward_requested() ? 0.0f : duration;
    const auto player = system.get_active_player();
    if (const Interface::interface_t* f = facade_of(system)) {
        // One chain: the commands run in this order.
        const float nan = std::nanf("");
        node_ptr chain = f->get_main_container()->push(f->end_regard());
        // The chain gets the handle, so the light is given up in order with the camera commands.
        if (system.spotlight) chain = chain->push(f->discard(std::move(system.spotlight)));
        chain = chain->push(f->set_camera(nan, nan, t));
        const float v = is_nan(t) ? 1.5f * camera_reference_time(system) : t;
        chain = chain->push(f->set_view(nan, nan, nan, v));
        // Without a player the look-at command still runs, with id 0 and a position left unset.
        if (player)
            chain->push(f->look_at_world(player->id, stratum::grid_area_center_world(player->area()), t));
        else
            chain->push(f->look_at_world(0, {nan, nan, nan}, t));
    }
    // Also empties the handle when there was no facade to queue the discard.
    system.spotlight.reset();
    return player != nullptr;
}

bool btl_look_boss(battle_system_t& system, int32_t mode, float ax, float ay, float az, float yaw,
                   float pitch, float distance, float zoom, float light, float duration) {
    const float t = core::core_t::fast_forward_requested() ? 0.0f : duration;
    platform::d3d::Vector3 target{};
    int32_t unit_id = 0;
    if (mode != 0) {
        platform::d3d::Vector3 centre{};
        // Leaves before anything is queued, so the camera stays as it was.
        if (!boss_centre(system, centre)) return false;
        // In this mode ax and az are offsets in cells from the bosses' centre, and ay is a height
        // multiplied by 5: 2 becomes 10.
        const float x = is_nan(ax) ? centre.x : centre.x + ax;
        const float z = is_nan(az) ? centre.z : centre.z + az;
        target = stratum::grid_to_world3({x, z}, ay * 5.0f);
    } else {
        // Mode 0 starts from the player, or from the origin with unit id 0 without one. Here ax,
        // ay and az are world coordinates, each replacing its own axis when given.
        if (const auto player = system.get_active_player()) {
            target = stratum::grid_area_center_world(player->area());
            unit_id = player->id;
        }
        if (!is_nan(ax)) target.x = ax;
        if (!is_nan(ay)) target.y = ay;
        if (!is_nan(az)) target.z = az;
    }

    const Interface::interface_t* f = facade_of(system);
    if (f == nullptr) return true;
    const float nan = std::nanf("");
    node_ptr chain = f->get_main_container()->push(f->end_regard());
    chain = chain->push(f->look_at_world(unit_id, target, t));
    // One given value is enough for the command; the others go along as NaN.
    if (!is_nan(yaw) || !is_nan(pitch) || !is_nan(distance))
        chain = chain->push(f->set_view(yaw, pitch, distance, t));
    if (!is_nan(zoom)) {
        const graphic::draw_device_i* device = graphic::draw_device;
        const double width = device != nullptr ? device->screen_width() : 1280.0;
        const double height = device != nullptr ? device->screen_height() : 720.0;
        const double aspect = height > 0.0 ? width / height : 16.0 / 9.0;
        // Screens wider than 16:9 scale the zoom up: at 2560 by 1080 the factor is 4/3, so 0.6
        // becomes 0.8. Narrower screens keep the value.
        if (aspect > 16.0 / 9.0) zoom = static_cast<float>(zoom * (aspect / (16.0 / 9.0)));
        chain = chain->push(f->set_camera(zoom, nan, is_nan(t) ? 2.0f * camera_reference_time(system) : t));
    }
    if (!is_nan(light)) {
        platform::d3d::Light description{};
        description.type = platform::d3d::LightType::Point;
        description.diffuse = {light, light, light, 1.0f};
        description.position = {nan, nan, nan};
        // Without a given distance this reads the camera's distance now, before the queued
        // commands have moved it.
        const float r = is_nan(distance) ? camera_distance(system) : distance;
        // The range is the square of the distance, so 20 gives 400, capped at the largest range
        // Direct3D 9 accepts.
        description.range = std::min(r * r, std::sqrt(FLT_MAX));
        description.attenuation1 = 1.0f;
        // A repeated call reuses the handle. btl_look_player releases it.
        if (!system.spotlight) system.spotlight = std::make_shared<int32_t>(0);
        chain->push(f->light(system.spotlight, description, 0.5, 0.5));
    }
    return true;
}

void btl_on_change_mp(battle_system_t& system) {
    if (!system.get_active_player()) return;
    const Interface::interface_t* f = facade_of(system);
    if (f == nullptr) return;
    const int32_t max = data::get_ivalue(14);
    const int32_t cur = unit::get_player_mp_raw();
    // The maximum is tested first and wins even if it is negative, where std::clamp would be
    // undefined. With a maximum of 10, 12 shows 10 and -3 shows 0.
    const int32_t shown = cur > max ? max : std::max(cur, 0);
    // The numbers are taken now, not when the command runs.
    f->get_main_container()->after_all()->push(f->set_mp(shown, max, false));
}

const luaL_Reg* presentation_script_functions() {
    // Static, so the returned pointer stays valid after the call.
    static const luaL_Reg list[] = {
        {"_BTL_AddRewardItem", add_reward_item},
        {"_BTL_PopupKotodama", popup_kotodama},
        {"_BTL_PopupYoukon", popup_youkon},
        {"_BTL_LookPlayer", look_player},
        {"_BTL_LookBoss", look_boss},
        {"BTL_AddedSummons", added_summons},
        {nullptr, nullptr},
    };
    return list;
}

void install_presentation_services() {
    logic::logic_services_t& l = logic::logic_services();
    // The slots receive no battle, so each lambda looks up the current one when called and answers
    // 0 without one.
    l.opened_kotodama = [](int32_t race_id, bool form) {
        battle_system_t* system = battle_system();
        return system != nullptr ? btl_get_opened_kotodama(*system, race_id, form) : 0;
    };
    // This slot and the next deal in youkon, whatever their names say; `form` selects the boss
    // case.
    l.zako_kotodama_chance = [](bool form, int32_t chance_set) {
        battle_system_t* system = battle_system();
        return system != nullptr ? youkon_drop_kind(*system, form, chance_set != 0) : 0;
    };
    l.zako_kotodama_count = [](int32_t result) {
        const battle_system_t* system = battle_system();
        return system != nullptr ? youkon_count(*system, result) : 0;
    };
}

}  // namespace quenlow::battle
