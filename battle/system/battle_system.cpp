/*
 * Builds, answers for and tears down the one battle that the "Battle" process holds.
 * make_battle_system installs the services first and then constructs the battle, which derives its
 * seed and generators, resets the game data around it and attaches itself last. Other code finds
 * it through battle_system(), which goes by way of the process body and gives null without one.
 * The destructor works in a fixed order: it notes the staying companions, stores the backup, drops
 * the units and only then lets go of the floor.
 */
#include "battle/system/battle_system.h"

#include <cmath>
#include <lua.hpp>

#include "battle/ai/placement.h"
#include "battle/base/logic_serial.h"
#include "battle/system/backup_models.h"
#include "battle/system/battle_auto_save.h"
#include "battle/system/battle_options.h"
#include "battle/system/battle_service_install.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_walk.h"
#include "data/companions.h"
#include "data/drop_tables.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/passives.h"
#include "engine/process_body.h"
#include "engine/script/LuaScript.h"
#include "engine/script/game_variables.h"

namespace quenlow::battle {

namespace {

// The process of the battle: at most one body, named "Battle".
process::stepping::process_t& battle_process() {
    // A local static: made on the first call and shared by every later one, so all callers see the
    // same body.
    static process::stepping::process_t process("Battle");
    return process;
}

void collect_lua_garbage() {
    // Runs a full collection cycle, and does nothing while no script state exists.
    if (lua_State* state = GetScriptState()) lua_gc(state, LUA_GCCOLLECT, 0);
}

int32_t dungeon_mode_of_variable() {
    return dungeon_mode_of(data::get_ivalue(12));
}

}  // namespace

process::stepping::process_t& battle_process_object() {
    return battle_process();
}

// Rebuilds word 0 from nothing, so the bits of a removed condition disappear. It must be called
// after any change to words 1 to 4 or to the global conditions. Example: masks[1] = 0x7F, masks[3]
// = 0x100 and one global mask 0x200 give 0x37F.
void general_t::update_union() {
    uint32_t all = masks[1] | masks[2] | masks[3] | masks[4];
    for (const auto& [id, mask] : global_conditions) all |= mask;
    masks[0] = all;
}

battle_system_t::battle_system_t(const std::shared_ptr<battle_system_t>& self, bool script_flag, bool raised)
    : core::stepping::core_t(self, static_cast<core::has_3d_t*>(this), static_cast<core::has_adv_t*>(this)) {
    // The stepping core is held until its first run.
    held_until_run = std::make_shared<int32_t>(1);
    keep_alive(held_until_run);
    collect_lua_garbage();

    difficulty = find_difficultyinf_for(GetNamedVarInt("Difficulty"));
    // Taken before the constructor writes game variables 25, 19, 20 and 21, so those resets cannot
    // feed into the seed.
    system_t::seed = derive_battle_seed(data::get_ivalues());

    // The rule state: game variable 25 holds the truth of the sacrifice state.
    data::set_ivalue(25, 0);
    // Bit 0 of the difficulty's word at 120 switches on the low seven bits of mask word 1. Without
    // a difficulty record the word stays 0, and the union is then refreshed either way.
    if (difficulty != nullptr && (difficulty->read_u32(120) & 1u) != 0) general.masks[1] |= 0x7Fu;
    general.update_union();

    next_object_id = 1;
    lower_index = &lowers_index;
    // The factory receives a battle still under construction: the seed and difficulty are set, but
    // the generators, turn counters and run tokens are not. With no factory installed the facade
    // stays null.
    if (battle_services().make_presentation) interface = battle_services().make_presentation(*this);
    logic_serial = 1;
    // A battle starts in its first turn with both NPC groups' turn starts due.
    step_count = 1;
    turn_number = 1;
    valet_turn_start_due = 1;
    enemy_turn_start_due = 1;

    floor_info.dungeon_mode = dungeon_mode_of_variable();
    // All six generators come from the one battle seed and replace their placeholder seed of 1;
    // three live in the battle itself and three in its state.
    const battle_generators_t g = make_battle_generators(system_t::seed);
    rng_locate = g.locate;
    rng_trap = g.trap;
    rng_reloc = g.reloc;
    state.rng_item = g.item;
    state.rng_acquire = g.acquire;
    state.rng_bomb = g.bomb;
    state.script_flag = script_flag;
    floor_start_pending = !script_flag;
    mp_raised = raised;

    // A named capture during this battle keeps the label under which it was entered.
    remember_battle_save_label();
    init_token = std::make_shared<int32_t>(0);
    run_token = std::make_shared<int32_t>(0);
    keep_alive(init_token);
    keep_alive(run_token);

    // What a new battle resets around it.
    data::game_data().battle_backup_bytes.clear();
    data::modify_result_section() = data::battle_result_t{};
    data::invalidate_party_passives();
    data::get_dungeon_section().mark_changed();
    // The cast turns 2147483648 into the lowest 32-bit value, -2147483648.
    data::set_ivalue(19, static_cast<int32_t>(0x80000000u));
    data::set_ivalue(20, static_cast<int32_t>(0x80000000u));
    data::set_ivalue(21, 4);

    graphic::raw_camera_t& camera = layer().writable_camera();
    camera.at = {11.0f, 11.0f, 11.0f};
    camera.yaw = camera.pitch = camera.distance = 11.0f;
    _FLDPERS& perspective = layer().writable_perspective();
    perspective.fov_y = perspective.aspect = perspective.z_near = perspective.z_far = 11.0f;

    // Comes last, so that the core is attached only with every field above in place.
    attach();
}

std::vector<int32_t> surviving_companions(battle_system_t& system) {
    std::vector<int32_t> staying;
    unit::for_each_valet(system, [&](unit::valet_unit_t& valet) {
        const bool stays = unit::is_active_valet(valet) || valet.has_passive_effect(131);
        // A companion whose valet id is 0 is left out, because the list is later used to enter ids
        // into the "avalet" set.
        if (stays && valet.valet_id != 0) staying.push_back(valet.valet_id);
        return false;
    });
    return staying;
}

void record_surviving_companions(const std::vector<int32_t>& staying) {
    for (const int32_t id : staying) data::set_avalet(id, true);
}

battle_system_t::~battle_system_t() {
    data::game_data().avalet.modify();
    const std::vector<int32_t> staying = surviving_companions(*this);
    // The backup needs the units and the floor, so it is stored before either goes; the bytes are
    // cleared only afterwards.
    btl_store_backup_resource(*this);
    data::game_data().battle_backup_bytes.clear();
    // The units go before the floor they stand on.
    units.clear();
    record_surviving_companions(staying);
    floor = nullptr;
    // The base view outlives this class's own members, among them the index pointed to, so the
    // pointer is cleared before they are destroyed.
    lower_index = nullptr;
}

// The answer depends on the rectangle alone; the unit record in the signature plays no part.
bool battle_system_t::can_place_rect(const stratum::both_edge_t& rect, const info::unitinf_t*) {
    return logic::rect_passable(this, rect);
}

std::shared_ptr<actors::actor_t> battle_system_t::find_actor(int32_t) {
    return nullptr;
}

// Counts over the active player's connected chain, skipping empty places and the dead: three
// members with one fallen give 2. Without an active player the result is 0.
int32_t battle_system_t::living_chain_count(int32_t) {
    int32_t count = 0;
    const auto player = get_active_player();
    if (!player) return 0;
    const auto [chain, size] = player->connected_chain();
    for (const auto& member : chain)
        if (member && unit::unit_is_alive(*member)) ++count;
    return count;
}

// Asking for the rate has a side effect: while the controller waits for a command, the end holder
// is released. With skipping enabled the first line returns before that, so the holder is left
// alone. A controller that is gone counts as not waiting.
double battle_system_t::fast_forward_rate() {
    if (BtlSkipEnable != 0) return 5.0;
    const auto controller = main.lock();
    if (controller && controller->waiting_for_command()) {
        end_holder.reset();
        return 1.0;
    }
    return 5.0;
}

std::shared_ptr<unit::unit_t> battle_system_t::find_player_unit() const {
    for (const auto& [id, unit] : units)
        if (unit && (unit->flags() & unit::kTypePlayer) != 0) return unit;
    return nullptr;
}

// Null also when the body's core is missing or is not a battle system, so a body alone does not
// prove that there is a battle.
battle_system_t* battle_system() {
    const auto& body = battle_process().body;
    if (!body) return nullptr;
    return dynamic_cast<battle_system_t*>(body->stepping_core);
}

// Stricter than testing for a body: one whose run state is 0 exists but does not count as running.
bool battle_body_running() {
    const auto& body = battle_process().body;
    return body && body->run_state != 0;
}

// The hook is the address of a free function that looks up the body on each call, so it stays
// valid from one battle to the next.
void install_battle_running_hook() {
    data::item_hooks::battle_running = &battle_body_running;
}

// The services go in first, so the slots are already filled when the constructor hands the
// unfinished battle to the presentation factory.
std::shared_ptr<battle_system_t> make_battle_system(bool script_flag, bool mp_raised) {
    install_battle_system_services();
    return make_pre_shared<battle_system_t>(script_flag, mp_raised);
}

}  // namespace quenlow::battle
