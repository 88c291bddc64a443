/*
 * Answers the menus' questions and carries out their orders against the running dungeon battle.
 * The battle and its controller are held weakly and looked up again at each call; once either is
 * gone, queries give empty values or false and actions give kMenuRefused. Figures are read from
 * the active player or the game data, while checks and actions pass on to free functions of the
 * battle namespace. An action does not run the matching check here first, so refusing a bad order
 * is left to the function behind it.
 */
#include "battle/screen/io/dungeon_io.h"

#include <algorithm>

#include "battle/base/interface.h"
#include "battle/base/logic_serial.h"
#include "battle/screen/dungeon_items.h"
#include "battle/screen/main.h"
#include "battle/screen/menu_commands.h"
#include "battle/screen/range_preview.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/presentation_script.h"
#include "battle/system/unit_factories.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "engine/driver.h"
#include "engine/process_body.h"

namespace quenlow::battle {

namespace {

constexpr int32_t kEffect37 = 37;

// Bit 3 of byte 71 of a btUnit record: the object is not listed at the feet.
bool hidden_at_feet(const info::unitinf_t& record) {
    return (record.raw[71] & 0x08) != 0;
}

// The answer of `act` over the live battle (or its controller), else the failure.
template <typename R, typename F>
R over_battle(const io_t& io, R failure, F&& act) {
    // `failure` also fixes the return type R, and the result of `act` is converted to it: with an
    // empty shared_ptr<void> as failure, the caller gets a shared_ptr<void> whatever pointer the
    // lambda returns.
    battle_system_t* system = io.battle();
    return system != nullptr ? act(*system) : failure;
}
template <typename R, typename F>
R over_controller(const io_t& io, R failure, F&& act) {
    main_t* main = io.controller();
    return main != nullptr ? act(*main) : failure;
}

}  // namespace

io_t::io_t(std::weak_ptr<core::core_t> system, std::weak_ptr<controller_t> main)
    : system_(std::move(system)), main_(std::move(main)) {
    // Building one of these moves the shared serial on by one. show_message passes the serial as
    // it stands at its own call, not the one set here.
    ++logic_serial;
}

// Null when the controller is gone, even if the core still lives, and also when the core is not a
// battle system. The lock ends on return, so the raw pointer keeps nothing alive: use it within
// the call and do not store it.
battle_system_t* io_t::battle() const {
    if (main_.expired()) return nullptr;
    const auto core = system_.lock();
    return core ? dynamic_cast<battle_system_t*>(core.get()) : nullptr;
}

// Asks battle() first, so a live controller without its battle also counts as none. The pointer is
// borrowed just as battle()'s is.
main_t* io_t::controller() const {
    if (battle() == nullptr) return nullptr;
    const auto held = main_.lock();
    return dynamic_cast<main_t*>(held.get());
}

// Null both without a battle and in a battle that has no active player. The gauge and stat readers
// below tell the two cases apart by asking battle() again.
std::shared_ptr<unit::player_unit_t> io_t::player() const {
    const battle_system_t* system = battle();
    return system != nullptr ? system->get_active_player() : nullptr;
}

// Sorts what lies in the player's area into items and other objects. Objects without a record are
// passed over, as are those whose record hides them. `out` is emptied first, so without a player
// it comes back empty and holds nothing from an earlier call.
camp::io_t::foot_info_t& io_t::object_at_feet(foot_info_t& out) {
    out = {};
    battle_system_t* system = battle();
    const auto me = player();
    if (system == nullptr || !me) return out;
    for (const auto& object : system->lowers_index.objects_in_area(me->area())) {
        if (!object || object->data() == nullptr || hidden_at_feet(*object->data())) continue;
        if (const auto* item = dynamic_cast<const unit::litem_t*>(object.get())) {
            out.items.push_back(item->item);
        } else if (const auto* trap = dynamic_cast<const unit::ltrap_t*>(object.get())) {
            // A trap with a nonzero `ext` is left out altogether: having matched this branch, it
            // does not reach the test of kinds 3 and 5 below.
            if (trap->ext == 0) out.objects.push_back(object->data());
        } else if (const int32_t kind = object->data()->kind(); kind == 3 || kind == 5) {
            out.objects.push_back(object->data());
        }
    }
    return out;
}

// Hidden as long as the floor event's `loss` holds a value, whatever that value is.
bool io_t::values_visible() {
    const battle_system_t* system = battle();
    return system != nullptr && !system->floor_event.loss.has_value();
}

bool io_t::active_player_has_effect_37() {
    const auto me = player();
    return me && me->has_passive_effect(kEffect37);
}

// The flag lives in the global game data and would outlast the battle, hence the test that a
// battle is running.
bool io_t::floor_flag() {
    return battle() != nullptr && data::game_data().inf.floor_flag;
}

bool io_t::saving_allowed() {
    const battle_system_t* system = battle();
    if (system == nullptr) return false;
    const auto& flag = battle_services().save_point_flag;
    // The save point service overrides the battle's own state: if it answers true, saving is
    // allowed even with save_disabled set. If the service is not installed, save_disabled alone
    // decides.
    return (flag && flag()) || !system->state.save_disabled;
}

// In a battle without an active player the maximum still comes from data::io_t and only the
// current value is forced to 0. Without a battle both are blank.
camp::io_t::hit_points_t& io_t::hp(hit_points_t& out) {
    const auto me = player();
    if (!me) {
        if (battle() == nullptr) return out = {};
        data::io_t::hp(out);
        out.current = 0.0;
        return out;
    }
    out.maximum = me->max_hp();
    const double raw = me->raw_hp();
    // A remainder below one point shows as 0 and a surplus is cut to the maximum: with a maximum
    // of 100, raw 0.6 gives 0, raw 1.5 stays 1.5 and raw 120 gives 100.
    out.current = raw < 1.0 ? 0.0 : std::min(raw, out.maximum);
    return out;
}

camp::io_t::magic_points_t& io_t::secondary_gauge(magic_points_t& out) {
    const auto me = player();
    if (!me) {
        if (battle() == nullptr) return out = {};
        data::io_t::secondary_gauge(out);
        out.current = 0;
        return out;
    }
    const auto& values = data::get_ivalues();
    // A list of 14 values or fewer has no entry 14, and the maximum is then 0.
    out.maximum = values.size() > 14 ? values[14] : 0;
    // With a maximum of 30, raw 45 gives 30 and raw -5 gives 0. The inner max keeps a negative
    // maximum from becoming the upper bound, since std::clamp is undefined when that lies below
    // the lower one.
    out.current = std::clamp(unit::get_player_mp_raw(), 0, std::max(out.maximum, 0));
    return out;
}

// Unlike the gauges, the figures from data::io_t pass through unchanged when the battle has no
// active player.
camp::io_t::stat_quad_t& io_t::base_status(stat_quad_t& out) {
    const auto me = player();
    if (!me) {
        if (battle() == nullptr) return out = {};
        return data::io_t::base_status(out);
    }
    out = me->base_stats_now();
    return out;
}

// Adds one id for each valet unit, so two units with the same valet_id would give it twice. The
// type flag rules out other units before the cast that reaches valet_id.
std::vector<int32_t>& io_t::present_valets(std::vector<int32_t>& out) {
    out.clear();
    const battle_system_t* system = battle();
    if (system == nullptr) return out;
    for (const auto& [id, u] : system->units) {
        if (!u || (u->flags() & unit::kTypeValet) == 0) continue;
        if (const auto* valet = dynamic_cast<const unit::valet_unit_t*>(u.get()))
            out.push_back(valet->valet_id);
    }
    return out;
}

// Counts units as present_valets lists them, repeated ids included.
int32_t io_t::present_valet_count() {
    std::vector<int32_t> ids;
    return static_cast<int32_t>(present_valets(ids).size());
}

// Gives a row for every record of the valet table, present on the floor or not; the last field of
// the row tells which.
std::vector<camp::io_t::valet_row_t>& io_t::companions(std::vector<valet_row_t>& out) {
    out.clear();
    const battle_system_t* system = battle();
    if (system == nullptr) return out;
    for (const auto& [id, record] : data::game_data().dvalet.get())
        out.push_back({id, &record, 0, 0, id, has_valet(*system, id, false)});
    return out;
}

bool io_t::is_valet_present(int32_t valet_id) {
    const battle_system_t* system = battle();
    return system != nullptr && has_valet(*system, valet_id, false);
}

std::vector<camp::io_t::skill_entry_t>& io_t::skill_list(std::vector<skill_entry_t>& out) {
    out.clear();
    const auto me = player();
    if (!me) return out;
    for (const data::learned_skill_t& entry : me->skill_list().entries)
        out.push_back({entry.entry, entry.flag});
    return out;
}

// Needs only a running battle, not an active player, unlike skill_list.
std::vector<deviltry_entry_t>& io_t::devil_list(std::vector<deviltry_entry_t>& out) {
    out = battle() != nullptr ? current_deviltry_lists().entries : std::vector<deviltry_entry_t>{};
    return out;
}

std::shared_ptr<void> io_t::own_cell_highlight() {
    return over_battle(*this, std::shared_ptr<void>{},
                       [](battle_system_t& s) { return battle::make_foot_marker(s); });
}

camp::io_t::range_preview_t& io_t::skill_preview(range_preview_t& out, const info::skillinf_t* skill,
                                                 const info::skillinf_t* item_skill) {
    out = over_battle(*this, range_preview_t{},
                      [&](battle_system_t& s) { return battle::get_range_preview(s, skill, item_skill); });
    return out;
}

camp::io_t::range_preview_t& io_t::item_preview(range_preview_t& out, const info::skillinf_t* skill,
                                                const info::skillinf_t* item_skill) {
    out = over_battle(*this, range_preview_t{},
                      [&](battle_system_t& s) { return battle::show_range_preview(s, skill, item_skill); });
    return out;
}

counted_string_t& io_t::skill_text(counted_string_t& out, int32_t skill_id, const info::skillinf_t* skill) {
    out = counted_string_t::from_std_string(over_battle(*this, std::string{}, [&](battle_system_t& s) {
        return battle::get_skill_name(s, skill_id, skill);
    }));
    return out;
}

bool io_t::can_use_devil_skill(const info::skillinf_t* skill) {
    return over_battle(*this, false, [&](battle_system_t& s) { return battle::can_use_deviltry(s, skill); });
}

// The battle:: prefix is needed in these calls: a bare use_skill inside the class would find the
// member and not the free function. The member battle() does not get in the way, because a name
// before :: is looked up only among namespaces and types.
camp::io_t::result_id io_t::use_devil_skill(const info::skillinf_t* skill, inputter::state_t& frame) {
    return over_controller(*this, kMenuRefused,
                           [&](main_t& m) { return battle::use_skill(m, skill, frame); });
}

// The cost text depends on the skill alone. The battle is tested only so that the note stays blank
// outside one.
counted_string_t& io_t::skill_note(counted_string_t& out, const info::skillinf_t* skill) {
    out = battle() != nullptr ? counted_string_t::from_std_string(battle::get_deviltry_cost_text(skill))
                              : counted_string_t{};
    return out;
}

bool io_t::can_use_skill(const info::skillinf_t* skill) {
    return over_battle(*this, false, [&](battle_system_t& s) { return battle::can_use_skill(s, skill); });
}

camp::io_t::result_id io_t::summon(const info::skillinf_t* skill, int32_t use_value,
                                   inputter::state_t& frame) {
    return over_controller(*this, kMenuRefused,
                           [&](main_t& m) { return battle::use_skill_command(m, skill, use_value, frame); });
}

// Takes the same path as use_devil_skill; summon differs in going through use_skill_command with a
// use value.
camp::io_t::result_id io_t::use_skill(const info::skillinf_t* skill, inputter::state_t& frame) {
    return use_devil_skill(skill, frame);
}

bool io_t::has_active_player() {
    return player() != nullptr;
}

// The valet must not be on the floor yet, and its id must have both a unit record of kind 1 and a
// valet record. Either record missing means no.
bool io_t::can_summon_valet(int32_t valet_id) {
    if (!player() || is_valet_present(valet_id)) return false;
    const info::unitinf_t* record = find_unitinf(valet_id);
    return record != nullptr && record->kind() == 1 && data::find_valet_record(valet_id) != nullptr;
}

bool io_t::throw_range_clear(int32_t index, int32_t throw_type) {
    return over_battle(*this, false,
                       [&](battle_system_t& s) { return battle::can_throw_item(s, index, throw_type); });
}

bool io_t::throw_range_marked(int32_t index, int32_t throw_type) {
    return over_battle(
        *this, false, [&](battle_system_t& s) { return battle::can_throw_item_clear(s, index, throw_type); });
}

// Any rank above 0 counts as usable; without a battle the rank is 0, so the answer is no.
bool io_t::can_use_item(int32_t index) {
    return use_item_rank(index) > 0;
}

int32_t io_t::use_item_rank(int32_t index) {
    return over_battle(*this, 0, [&](battle_system_t& s) { return battle::get_item_use_state(s, index); });
}

bool io_t::can_throw_item(int32_t index, bool returning) {
    return over_battle(*this, false,
                       [&](battle_system_t& s) { return battle::can_throw_item_now(s, index, returning); });
}

bool io_t::can_put_item(int32_t index) {
    return over_battle(*this, false, [&](battle_system_t& s) { return battle::can_put_item(s, index); });
}

// Uses a belonging on other items, handed over as `target` and `second`. Using it with a plain use
// value is use_item_direct, which is the one that calls battle::use_item.
camp::io_t::result_id io_t::use_item(int32_t index, inputter::state_t& frame, const data::item_t* target,
                                     const data::item_t* second) {
    return over_controller(*this, kMenuRefused, [&](main_t& m) {
        return battle::use_item_on_items(m, index, frame, target, second);
    });
}

camp::io_t::result_id io_t::throw_item(int32_t index, inputter::state_t& frame, int32_t throw_type) {
    return over_controller(*this, kMenuRefused,
                           [&](main_t& m) { return battle::throw_item(m, index, frame, throw_type); });
}

camp::io_t::result_id io_t::use_item_direct(int32_t index, int32_t use_value, inputter::state_t& frame) {
    return over_controller(*this, kMenuRefused,
                           [&](main_t& m) { return battle::use_item(m, index, use_value, frame); });
}

camp::io_t::result_id io_t::equip(int32_t index, inputter::state_t& frame) {
    return over_controller(*this, kMenuRefused,
                           [&](main_t& m) { return battle::equip_item(m, index, frame); });
}

// Works on the battle system alone, yet is still refused once the controller is gone, because
// battle() tests for that too.
camp::io_t::result_id io_t::unequip(int32_t index) {
    return over_battle(*this, kMenuRefused,
                       [&](battle_system_t& s) { return battle::unequip_item(s, index); });
}

// If there is no battle, `done` keeps the caller's value, so a refusal cannot be mistaken for an
// item laid down.
camp::io_t::result_id io_t::put_item(int32_t index, uint8_t& done) {
    return over_battle(*this, kMenuRefused,
                       [&](battle_system_t& s) { return battle::put_item(s, index, done); });
}

bool io_t::can_use_floor_item(const data::item_t& item) {
    return over_battle(*this, false, [&](battle_system_t& s) { return battle::can_use_foot_item(s, item); });
}

bool io_t::can_throw_floor_item(const data::item_t& item) {
    return over_battle(*this, false,
                       [&](battle_system_t& s) { return battle::can_throw_foot_item(s, item); });
}

bool io_t::can_equip_floor_item(const data::item_t& item) {
    return over_battle(*this, false,
                       [&](battle_system_t& s) { return battle::can_equip_foot_item(s, item); });
}

bool io_t::can_pick_up(const data::item_t& item) {
    return over_battle(*this, false, [&](battle_system_t& s) { return battle::can_pick_up(s, item); });
}

// Checks the belonging's side of an exchange; can_swap_with_floor_item checks the item on the
// floor. swap_item needs both.
bool io_t::can_swap_item(int32_t index) {
    return over_battle(*this, false, [&](battle_system_t& s) { return battle::is_item_movable(s, index); });
}

bool io_t::can_swap_with_floor_item(const data::item_t& item) {
    return over_battle(*this, false, [&](battle_system_t& s) { return battle::can_swap_foot_item(s, item); });
}

bool io_t::can_act_on_trap(const info::unitinf_t* trap) {
    return over_battle(*this, false, [&](battle_system_t& s) { return battle::has_foot_trap(s, trap); });
}

// What is used here is the floor item itself, on `target` and `second`: the counterpart of
// use_item for something not yet picked up.
camp::io_t::result_id io_t::use_skill_on_item(const data::item_t& item, inputter::state_t& frame,
                                              const data::item_t* target, const data::item_t* second) {
    return over_controller(*this, kMenuRefused, [&](main_t& m) {
        return battle::use_foot_item_on_items(m, item, frame, target, second);
    });
}

camp::io_t::result_id io_t::throw_floor_item(const data::item_t& item, inputter::state_t& frame,
                                             int32_t throw_type) {
    return over_controller(*this, kMenuRefused,
                           [&](main_t& m) { return battle::throw_foot_item(m, item, frame, throw_type); });
}

camp::io_t::result_id io_t::use_floor_item(const data::item_t& item, int32_t use_value,
                                           inputter::state_t& frame) {
    return over_controller(*this, kMenuRefused,
                           [&](main_t& m) { return battle::use_foot_item(m, item, use_value, frame); });
}

camp::io_t::result_id io_t::equip_floor_item(const data::item_t& item, int32_t use_value,
                                             inputter::state_t& frame) {
    return over_controller(*this, kMenuRefused,
                           [&](main_t& m) { return battle::equip_foot_item(m, item, use_value, frame); });
}

camp::io_t::result_id io_t::pick_up(const data::item_t& item, uint8_t& done) {
    return over_controller(*this, kMenuRefused, [&](main_t& m) { return battle::pick_up(m, item, done); });
}

// `index` is the belonging given away and `item` the one at the feet taken for it.
camp::io_t::result_id io_t::swap_item(const data::item_t& item, uint8_t& done, int32_t index) {
    return over_controller(*this, kMenuRefused,
                           [&](main_t& m) { return battle::swap_with_foot_item(m, item, done, index); });
}

camp::io_t::result_id io_t::act_on_trap(const info::unitinf_t* trap) {
    return over_controller(*this, kMenuRefused, [&](main_t& m) { return battle::use_foot_trap(m, trap); });
}

// The number argument is ignored. A box the service did not create is not entered among the
// controller's open windows.
void io_t::show_notice(const counted_string_t& text, int32_t) {
    main_t* main = controller();
    if (main == nullptr || !screen_services().notice_box) return;
    if (const std::shared_ptr<void> box = screen_services().notice_box(text.to_std_string()))
        main->open_windows.push_back(box);
}

void io_t::show_message(const counted_string_t& text) {
    if (battle() == nullptr || !screen_services().log_guarded) return;
    // A menu's line comes after everything the screen is still showing.
    const Interface::interface_t* facade = screen_facade();
    // Without a screen facade the line gets a null node, so it has no place to wait behind.
    Interface::node_ptr head = facade != nullptr ? facade->get_main_container()->after_all() : nullptr;
    screen_services().log_guarded(head, logic_serial, text.to_std_string(), {});
}

// `base` is the set of stats the bonus is reckoned from; `out` receives the bonus as the player
// reports it.
camp::io_t::stat_quad_t& io_t::passive_totals(stat_quad_t& out, const stat_quad_t& base) {
    const auto me = player();
    if (!me) {
        if (battle() == nullptr) return out = {};
        return data::io_t::passive_totals(out, base);
    }
    out = me->passive_stat_bonus(base);
    return out;
}

bool io_t::active_player_has_effect_107() {
    return over_battle(*this, false, [](battle_system_t& s) { return battle::is_bind_protected(s); });
}

// Returns null unless the battle process has a body, a battle system exists and its controller is
// alive, so callers must test the result.
std::shared_ptr<io_t> make_dungeon_io() {
    const auto& body = battle_process_object().body;
    battle_system_t* system = battle_system();
    if (!body || system == nullptr || system->main.expired()) return nullptr;
    // The cast picks the weak pointer of the core base, the type the constructor takes. Both
    // references stay weak, so a menu holding this object does not prolong the battle.
    return std::make_shared<io_t>(static_cast<core::core_t*>(system)->_weak_this, system->main);
}

}  // namespace quenlow::battle
