/*
 * Checks and carries out what the dungeon menu does with items: throwing, wearing, putting down,
 * picking up and exchanging them, and using the trap underfoot. The can_ functions only look; the
 * matching actions test their own preconditions again and answer kMenuRefused when one fails.
 * Throws and equipment changes pass control to the controller, which runs a turn, while the other
 * item changes answer kItemsChanged or kItemsExchanged and run none here. An item becomes a floor
 * object before its entry is used up, except in the exchange, which keeps a copy of the list to
 * restore. After changes to worn equipment the party's passives are invalidated before the gauge
 * is drawn again.
 */
#include "battle/screen/dungeon_items.h"

#include <array>
#include <string>
#include <vector>

#include "battle/ai/cell_math.h"
#include "battle/ai/placement.h"
#include "battle/ai/range_resolution.h"
#include "battle/ai/usability.h"
#include "battle/base/logic_serial.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_use.h"
#include "battle/screen/lower_notes.h"
#include "battle/screen/main.h"
#include "battle/screen/menu_commands.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/system/floor_contents.h"
#include "battle/system/rewards.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "engine/driver.h"

namespace quenlow::battle {

namespace {

constexpr int32_t kThrowSkills[4] = {0x1000002B, 0x10000020, 0x10000029, 0x1000002A};  // types -1 .. 2
constexpr int32_t kFallbackThrowEffect = 0x10000030;
constexpr int32_t kStrongThrowPassive = 128;
constexpr int32_t kBindProtectionPassive = 107;
constexpr int32_t kNoThrowPassive = 25;
constexpr int32_t kPutDownMessage = 14;
constexpr int32_t kEquippedMessage = 156;
constexpr int32_t kUnequippedMessage = 157;
constexpr int32_t kBoundMessage = 161;
constexpr int32_t kExchangedMessage = 166;
constexpr int32_t kBindingPresentation = 34;
constexpr int32_t kTrackedState = 8;
constexpr double kBindingWait = 0.75;

void log_line(const bt_text_message_t& message) {
    const counted_string_t line = message.to_narrow();
    if (screen_services().log) screen_services().log(logic_serial, std::string(line.c_str(), line.length()));
}

// A line of a change made without a turn: it stands in the second container, beside
// the change's sound, not behind the actors' motions.
void log_line_beside(const bt_text_message_t& message) {
    // Without a screen facade the line falls back to the ordinary log.
    const Interface::interface_t* f = screen_facade();
    if (f == nullptr) return log_line(message);
    if (Interface::node_ptr line = f->log(logic_serial, message.to_narrow()))
        f->get_sub_container()->push(line);
}

bt_text_message_t item_message(int32_t id, const data::item_t& item, const data::item_t* second = nullptr) {
    bt_text_message_t message = get_bt_plain_text(id);
    message.fill(2, item.short_name(true).c_str(), nullptr);
    if (second != nullptr) message.fill(2, second->short_name(true).c_str(), nullptr);
    return message;
}

// Reads the bit straight from the record's bytes, as the two tests below do; a missing record
// answers false.
bool throwable(const info::unitinf_t* record) {
    return record != nullptr && (record->raw[68] & 0x80) != 0;
}
bool returns(const info::unitinf_t* record) {
    return record != nullptr && (record->raw[71] & 0x04) != 0;
}
bool aims_at_friends(const info::skillinf_t* skill) {
    return skill != nullptr && (skill->raw[85] & 0x04) != 0;
}
bool barred_from_throwing(const unit::unit_t& player) {
    // A passive of effect kind 25 forbidding item use keeps the player from throwing.
    return player.has_passive_effect(kNoThrowPassive) && !logic::may_use_items(player);
}

// Same id and flags; equipment also the plus value and seals, other items the count
// and value word.
bool same_item(const data::item_t& a, const data::item_t& b) {
    if (a.id != b.id || a.flags != b.flags) return false;
    if (a.is_equipment()) return a.plus_value == b.plus_value && a.seals == b.seals;
    return a.stack == b.stack && a.rot == b.rot;
}

// Takes worn equipment off when it may be; true when it was worn and came off.
bool take_off_if_worn(int32_t index) {
    // False covers two cases, not worn and not allowed to come off, so a caller that must tell
    // them apart has to check beforehand, as prepare_throw does with check_removable.
    data::item_list_t& items = data::items_list();
    data::item_t* entry = items.at(index);
    if (entry == nullptr || !entry->is_equipment() || entry->owner == 0) return false;
    if (items.check_equipment(index) != data::item_result::kFits) return false;
    items.modify_entries()[static_cast<size_t>(index)].owner = 0;
    // The passives depend on what is worn, so they are invalidated as soon as the owner is cleared
    // and before anyone reads the maximum hit points.
    data::invalidate_party_passives();
    return true;
}

void refresh_player_hp_gauge(battle_system_t& system) {
    if (screen_services().update_markers) screen_services().update_markers();
    const auto player = system.get_active_player();
    const Interface::interface_t* f = screen_facade();
    if (!player || f == nullptr) return;
    const double raw = player->raw_hp();
    const double max = player->max_hp();
    // Less than one hit point is drawn as 0 and more than the maximum as the maximum: 0.6 of 100
    // shows 0, and 120 of 100 shows 100. The cap matters after equipment has come off, when the
    // maximum may have dropped below the stored value.
    f->get_sub_container()->push(f->set_pc_hp(raw < 1.0 ? 0.0 : std::min(raw, max), max, true));
}

unit::lower_list_t objects_at_feet(battle_system_t& system, const unit::unit_t& player) {
    return system.lowers_index.objects_in_area(player.area());
}

// The controller keeps no chain of its own between turns: the actor is hidden from
// the main container, before the throw that shows it again.
void hide_actor(int32_t id) {
    const Interface::interface_t* f = screen_facade();
    if (f == nullptr) return;
    f->get_main_container()->push(f->make_hide_actor_command(id, {}));
}

// What a pick-up or a device at the feet said, as the pass after a turn plays it:
// the lines behind the handler's chain, then the pause that lets them be read.
void play_notes(lower_notes_t& notes, const lower_result_t& result) {
    notes.pause_after(notes.flush(result.chain, nullptr));
}

// The equip result's presentation; then the player's turn passes as a stay turn.
int32_t finish_equipment_change(main_t& controller, data::result_id result, inputter::state_t& frame) {
    // Shared end of every change that puts equipment on. The floor state is refreshed first, then
    // the gauge and the binding are queued on the main container, and the stay turn runs last, so
    // its own presentation comes behind them.
    battle_system_t& system = *controller.system;
    // What the player wears now may change its marker and how it stands on the floor.
    refresh_player_floor_state(system);
    const auto player = system.get_active_player();
    if (player) {
        const Interface::interface_t* f = screen_facade();
        // The change's commands run one after another: the gauge, then the binding's
        // look, held for its wait before the tracked state is let go.
        Interface::node_ptr chain = f != nullptr ? f->get_main_container()->after_all() : nullptr;
        auto then = [&chain](Interface::node_ptr node) {
            if (chain && node) chain = chain->push(std::move(node));
        };
        if (result > 0 && f != nullptr) {
            const double raw = player->raw_hp(), max = player->max_hp();
            then(f->set_pc_hp(raw < 1.0 ? 0.0 : std::min(raw, max), max, false));
        }
        // The message is logged even without a facade; only the binding's effect, state and wait
        // need one.
        if (result == data::item_result::kDoneStaysBound) {
            bt_text_message_t message = get_bt_plain_text(kBoundMessage);
            unit::append_unit_name(message, *player);
            log_line(message);
            if (f != nullptr) {
                // The slot is held by the tracked state until discard_all runs, after the 0.75
                // wait.
                auto slot = std::make_shared<int>(0);
                then(f->play_singly(kBindingPresentation, player->area(), player->id, player->area()));
                then(f->play_anime_state_tracked(player->id, kTrackedState, slot, nullptr));
                then(f->wait_time(kBindingWait));
                then(f->discard_all({slot}));
            }
        }
        // No turn is run for a battle that has already ended.
        if (!controller.ended()) controller.run_stay_turn(*player, player->kind27_flag(), frame, -1);
    }
    return kMenuCommandStarted;
}

// The pick-up handler over the item at the feet; -1 or 2, and the new entry's index.
int32_t pick_up_from_feet(main_t& controller, const data::item_t& item, bool quiet, int32_t* new_index,
                          stratum::cell_t* cell) {
    battle_system_t& system = *controller.system;
    const auto player = system.get_active_player();
    const auto lying = player ? find_foot_item(system, item) : nullptr;
    if (!lying) return kMenuRefused;
    // The cell is read before the pick-up, which may take the object off the floor; the exchange
    // needs it to lay its own item there.
    if (cell != nullptr) *cell = lying->cell();
    lower_notes_t notes(system);
    const lower_result_t result = controller.pick_up_item(*lying, notes);
    // A refusal leaves before the notes are played and before new_index is written.
    if (result.index < 0) return kMenuRefused;
    // Quiet drops the text but still plays the handler's chain; equipping and exchanging use it
    // because they log a line of their own.
    if (quiet) notes.lines.clear();
    play_notes(notes, result);
    if (new_index != nullptr) *new_index = result.index;
    return kItemsChanged;
}

bool accepts_at_feet(battle_system_t& system, const data::item_t& item) {
    // Three conditions in turn: a matching object lies at the feet, the record is not worn
    // equipment, and the list has room for it.
    if (!system.get_active_player() || !find_foot_item(system, item)) return false;
    if (item.is_equipment() && item.owner != 0) return false;
    return data::items_list().check_add(item) == data::item_result::kFits;
}

}  // namespace

// ---- records ----------------------------------------------------------------------------------

const info::skillinf_t* throw_type_skill(int32_t type) {
    // Type -1 reads index 0 and type 2 reads index 3; any other type has no skill and makes the
    // callers refuse.
    if (type < -1 || type > 2) return nullptr;
    return find_skill_record(kThrowSkills[type + 1]);
}

// Chooses the effect a thrown item has where it lands, by the kind of its record. Kind 10 is split
// further by item class; an unknown kind, an unknown class or a missing record keeps the fallback
// effect.
const info::skillinf_t* thrown_item_skill(const unit::unit_t& player, int32_t item_id) {
    const info::unitinf_t* record = find_unitinf(item_id);
    int32_t id = kFallbackThrowEffect;
    if (record != nullptr) {
        switch (record->kind()) {
            case 6:
                id = 0x10000034;
                break;
            case 7:
                id = 0x10000031;
                break;
            case 8:
                id = 0x10000032;
                break;
            case 9:
                id = 0x10000033;
                break;
            case 10: {
                const int32_t cls = record->item_class();
                if (cls == 0x21000060 || cls == 0x21000061)
                    id = find_skill_record(item_id) != nullptr ? item_id : kFallbackThrowEffect;
                else if (cls == 0x21000062)
                    id = 0x10000035;
                else if (cls == 0x21000063)
                    id = (item_id & 0xFFBF) | 0x10000040;
                break;
            }
            default:
                break;
        }
    }
    // The stronger variant lies 0x30 above the normal one, for example 0x10000061 for 0x10000031.
    // It is taken only when that record exists, so an effect without one keeps its normal
    // strength.
    if (player.has_passive_effect(kStrongThrowPassive) && find_skill_record(id + 0x30) != nullptr) id += 0x30;
    const info::skillinf_t* skill = find_skill_record(id);
    // Null is still possible when the fallback record itself is missing, which is why the callers
    // test the answer.
    return skill != nullptr ? skill : find_skill_record(kFallbackThrowEffect);
}

// ---- the feet ---------------------------------------------------------------------------------

std::shared_ptr<unit::litem_t> find_foot_item(battle_system_t& system, const data::item_t& item) {
    const auto player = system.get_active_player();
    if (!player) return nullptr;
    // An exact match ends the search. The first object that merely stacks with the item is kept as
    // second choice, so a pile whose count differs from the record asked for is still found.
    std::shared_ptr<unit::litem_t> stacking;
    for (const auto& object : objects_at_feet(system, *player)) {
        auto lying = std::dynamic_pointer_cast<unit::litem_t>(object);
        if (!lying) continue;
        if (same_item(lying->item, item)) return lying;
        if (!stacking && lying->item.stacks_with(item)) stacking = lying;
    }
    return stacking;
}

std::shared_ptr<unit::ltrap_t> find_foot_trap(battle_system_t& system, const info::unitinf_t* record) {
    const auto player = system.get_active_player();
    if (!player) return nullptr;
    for (const auto& object : objects_at_feet(system, *player)) {
        auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(object);
        // Compares record pointers, not ids, so the caller must pass the pointer that data() gives
        // for the device.
        if (trap && trap->data() == record) return trap;
    }
    return nullptr;
}

// ---- throwing ---------------------------------------------------------------------------------

bool can_throw_item_now(battle_system_t& system, int32_t index, bool returning) {
    const data::item_t* entry = data::items_list().at(index);
    // Worn equipment passes as long as it is not bound; prepare_throw takes it off.
    if (entry == nullptr || entry->is_equipped_and_bound() || !throwable(entry->info)) return false;
    if (returning && !returns(entry->info)) return false;
    const auto player = system.get_active_player();
    return player && !barred_from_throwing(*player);
}

bool can_throw_foot_item(battle_system_t& system, const data::item_t& item) {
    const auto player = system.get_active_player();
    return throwable(item.info) && player && !barred_from_throwing(*player);
}

namespace {

// The shared part of the two throw checks: the target groups of the throw, or
// nothing when a precondition fails.
struct throw_view_t {
    bool ok = false;
    bool friendly = false;  // aims at friends and does not come back
    logic::range_result_t range;
};
throw_view_t view_throw(battle_system_t& system, int32_t index, int32_t type) {
    throw_view_t view;
    const info::skillinf_t* direction = throw_type_skill(type);
    const auto player = system.get_active_player();
    data::item_list_t& items = data::items_list();
    // The removable check stands before the entry is dereferenced below, so the order of these
    // tests matters.
    if (direction == nullptr || !player || items.check_removable(index) != data::item_result::kFits)
        return view;
    const data::item_t& entry = *items.at(index);
    const info::skillinf_t* effect = thrown_item_skill(*player, entry.id);
    if (effect == nullptr) return view;
    view.ok = true;
    // A throw that comes back is not counted as friendly, even when its effect aims at friends.
    view.friendly = aims_at_friends(effect) && !returns(entry.info);
    // The range comes from the throw type's skill and the direction the player faces now; the
    // effect skill plays no part in it.
    view.range = logic::resolve_item_range(*direction, *player, player->dir());
    return view;
}

bool holds_side(const logic::target_group_t& group, bool low) {
    for (const auto& u : group.units) {
        if (!u) continue;
        // The low byte of the flags holds the player bit 1 and the companion bit 2, the next byte
        // the other side: 0x0002 counts as low and 0x0100 does not.
        const uint32_t flags = u->flags();
        if ((low ? (flags & 0xFF) : ((flags >> 8) & 0xFF)) != 0) return true;
    }
    return false;
}

}  // namespace

// Tells whether the throw is free of the player's own side. A friendly throw and one that reaches
// nobody are both allowed.
bool can_throw_item(battle_system_t& system, int32_t index, int32_t type) {
    const throw_view_t view = view_throw(system, index, type);
    if (!view.ok) return false;
    if (view.friendly || view.range.groups.empty()) return true;
    // Type 0 is judged by its nearest group alone, so a companion standing behind an enemy does
    // not forbid the throw. The other types are refused as soon as any group holds someone of the
    // low side.
    if (type == 0) {
        const auto player = system.get_active_player();
        const logic::target_group_t* nearest = nullptr;
        int32_t best = 0;
        for (const auto& g : view.range.groups) {
            const int32_t d = logic::area_distance(player->area(), g.aim);
            // On equal distance the earlier group stays.
            if (nearest == nullptr || d < best) {
                nearest = &g;
                best = d;
            }
        }
        return !holds_side(*nearest, true);
    }
    for (const auto& g : view.range.groups)
        if (holds_side(g, true)) return false;
    return true;
}

// Tells whether the throw has a worthwhile target. Unlike can_throw_item it answers false for an
// empty range, so a throw into the open is permitted there but not marked here.
bool can_throw_item_clear(battle_system_t& system, int32_t index, int32_t type) {
    const throw_view_t view = view_throw(system, index, type);
    if (!view.ok || view.range.groups.empty()) return false;
    // An enemy marks every throw; a throw at friends is marked by a friend as well.
    for (const auto& g : view.range.groups)
        if (holds_side(g, false) || (view.friendly && holds_side(g, true))) return true;
    return false;
}

// Turns one piece of the entry into a hidden floor object for the skill to throw. Every test that
// can refuse without side effects comes first, and out is filled only on success.
bool prepare_throw(battle_system_t& system, int32_t index, throw_record_t& out, int32_t type) {
    const info::skillinf_t* direction = throw_type_skill(type);
    const auto player = system.get_active_player();
    data::item_list_t& items = data::items_list();
    if (direction == nullptr || !player || items.check_removable(index) != data::item_result::kFits)
        return false;
    if (!throwable(items.at(index)->info)) return false;
    const info::skillinf_t* effect = thrown_item_skill(*player, items.at(index)->id);
    if (effect == nullptr) return false;
    if (take_off_if_worn(index)) refresh_player_hp_gauge(system);
    // Copied after the equipment has come off, so the floor object does not carry the old owner. A
    // stack gives a copy with a count of one.
    data::item_t one = *items.at(index);
    if (!one.is_equipment()) one.stack = 1;
    if (one.info == nullptr) return false;
    auto lying = btl_add_select_item(system, *one.info, player->area().begin, one, false);
    // The equipment taken off stays off: the throw simply does not happen.
    if (!lying) return false;
    items.modify();
    // The list is charged only now that the object exists, so a failed placement costs no item.
    // The flag is true for equipment, the same value put_item passes when it lays down a whole
    // entry.
    items.use_one(index, one.is_equipment());
    hide_actor(lying->id);
    out.user = player;
    out.item = std::move(lying);
    out.direction = direction;
    out.effect = effect;
    return true;
}

int32_t throw_item(main_t& controller, int32_t index, inputter::state_t& frame, int32_t type) {
    throw_record_t thrown;
    if (!prepare_throw(*controller.system, index, thrown, type)) return kMenuRefused;
    auto use = logic::skill_use_t::for_item(thrown.item, thrown.direction, thrown.effect, nullptr);
    // The player can be dereferenced here because prepare_throw refuses when there is none.
    run_menu_skill(controller, *controller.system->get_active_player(), frame, *use);
    return kMenuCommandStarted;
}

int32_t throw_foot_item(main_t& controller, const data::item_t& item, inputter::state_t& frame,
                        int32_t type) {
    battle_system_t& system = *controller.system;
    const info::skillinf_t* direction = throw_type_skill(type);
    const auto player = system.get_active_player();
    if (direction == nullptr || !player) return kMenuRefused;
    for (const auto& object : objects_at_feet(system, *player)) {
        auto lying = std::dynamic_pointer_cast<unit::litem_t>(object);
        // Matches by id alone, not by flags or count, and goes on to the next object when one
        // cannot be thrown.
        if (!lying || lying->item.id != item.id || !throwable(lying->item.info)) continue;
        const info::skillinf_t* effect = thrown_item_skill(*player, lying->item.id);
        if (effect == nullptr) continue;
        std::shared_ptr<unit::litem_t> thrown = lying;
        // From a pile one piece is split off as an object of its own: of 5 pieces 4 stay lying and
        // 1 flies. A single piece or a piece of equipment is thrown as the object it already is.
        if (!lying->item.is_equipment() && lying->item.stack > 1) {
            data::item_t one = lying->item;
            one.stack = 1;
            thrown = btl_add_select_item(system, *one.info, lying->cell(), one, false);
            if (!thrown) continue;
            // The pile shrinks only after the split piece was placed; a failed placement leaves
            // its count as it was.
            --lying->item.stack;
            hide_actor(thrown->id);
        }
        auto use = logic::skill_use_t::for_item(thrown, direction, effect, nullptr);
        run_menu_skill(controller, *player, frame, *use);
        return kMenuCommandStarted;
    }
    return kMenuRefused;
}

// ---- equipment --------------------------------------------------------------------------------

bool is_bind_protected(battle_system_t& system) {
    const auto player = system.get_active_player();
    return player && player->has_passive_effect(kBindProtectionPassive);
}

namespace {

// The group-2 message the player's equipment passives (kinds 58, then 59) name for
// what is worn now; 0 when none.
int32_t equipment_message_id(const unit::player_unit_t& player) {
    data::item_list_t& items = data::items_list();
    // A slot with nothing in it stays 0.
    std::array<int32_t, 3> worn{};
    for (int32_t slot = 0; slot < 3; ++slot) {
        const data::item_t* item = items.at(items.find_equipped(player.data_id(), slot));
        worn[static_cast<size_t>(slot)] = item != nullptr ? item->id : 0;
    }
    // Kind 58 is searched completely before kind 59, and the first match wins.
    for (const int32_t kind : {58, 59})
        for (const auto& [record, count] : player.passive_effects_of(kind)) {
            const auto id = static_cast<int32_t>(record->value());
            if (id == 0) continue;
            const std::array<int32_t, 3> filter{record->parameter(0), record->parameter(1),
                                                record->parameter(2)};
            // Three zero parameters mean no condition, so such a passive matches whatever is worn.
            if (filter == std::array<int32_t, 3>{} || data::triple_filter_match(worn, filter)) return id;
        }
    return 0;
}

// Wears the entry on the active player, logs it (with the equipment message when
// it changed) and lets the turn pass.
int32_t put_on(main_t& controller, int32_t index, inputter::state_t& frame) {
    battle_system_t& system = *controller.system;
    const auto player = system.get_active_player();
    data::item_list_t& items = data::items_list();
    if (!player || items.at(index) == nullptr) return kMenuRefused;
    // Must be read before equip changes what is worn; the comparison below depends on it.
    const int32_t message_before = equipment_message_id(*player);
    items.modify();
    battle_system_t* owner = &system;
    const data::result_id result =
        items.equip(index, player->data_id(), true, [owner] { return is_bind_protected(*owner); });
    log_line(item_message(kEquippedMessage, *items.at(index)));
    const int32_t message_after = equipment_message_id(*player);
    // Logged only when the change leads to a different, existing message: going from 0 to 200
    // prints it, while from 200 to 200 or from 200 to 0 prints nothing.
    if (message_after != 0 && message_after != message_before) log_line(get_bt_plain_text(message_after));
    return finish_equipment_change(controller, result, frame);
}

}  // namespace

int32_t equip_item(main_t& controller, int32_t index, inputter::state_t& frame) {
    return put_on(controller, index, frame);
}

// Runs no turn, unlike putting equipment on, so its line goes beside the gauge in the second
// container.
int32_t unequip_item(battle_system_t& system, int32_t index) {
    data::item_list_t& items = data::items_list();
    data::item_t* entry = items.at(index);
    if (entry == nullptr) return kMenuRefused;
    if (entry->is_equipment() && entry->owner != 0) {
        items.modify_entries()[static_cast<size_t>(index)].owner = 0;
        data::invalidate_party_passives();
    }
    refresh_player_hp_gauge(system);
    log_line_beside(item_message(kUnequippedMessage, *items.at(index)));
    return kItemsChanged;
}

bool can_equip_foot_item(battle_system_t& system, const data::item_t& item) {
    const auto player = system.get_active_player();
    // This test comes before the player is dereferenced, since it already fails without one.
    if (!accepts_at_feet(system, item)) return false;
    // The index -1 stands for an item that has no entry in the list yet.
    return data::items_list().check_equip_conflict(item, -1, player->data_id()) == data::item_result::kFits;
}

int32_t equip_foot_item(main_t& controller, const data::item_t& item, int32_t, inputter::state_t& frame) {
    int32_t index = -1;
    // The item enters the list first and is worn from its new index. Should put_on refuse, it
    // stays in the list and no longer lies at the feet.
    if (pick_up_from_feet(controller, item, true, &index, nullptr) < 0) return kMenuRefused;
    return put_on(controller, index, frame);
}

// ---- putting down, picking up, exchanging -------------------------------------------------------

bool is_item_movable(battle_system_t& system, int32_t index) {
    const data::item_t* entry = data::items_list().at(index);
    // The info test is a precondition of put_down_cell, which reads the record without checking
    // it.
    return entry != nullptr && !entry->is_equipped_and_bound() && entry->info != nullptr &&
           system.get_active_player() != nullptr;
}

namespace {

logic::placeable_cell_t put_down_cell(battle_system_t& system, const unit::player_unit_t& player,
                                      const data::item_t& item) {
    const logic::placement_params_t params{item.info->game_id(), 1, item.info->kind(), false, &system};
    // The search starts at the player's own cell and takes the facing direction into account.
    return logic::find_placeable_cell(player.area().begin, player.dir(), params);
}

}  // namespace

bool can_put_item(battle_system_t& system, int32_t index) {
    const auto player = system.get_active_player();
    if (!is_item_movable(system, index) || !player) return false;
    return put_down_cell(system, *player, *data::items_list().at(index)).found;
}

int32_t put_item(battle_system_t& system, int32_t index, uint8_t& done) {
    const auto player = system.get_active_player();
    if (!is_item_movable(system, index) || !player) return kMenuRefused;
    data::item_list_t& items = data::items_list();
    // The cell is looked up again and not taken from can_put_item, and it is settled before any
    // equipment comes off, so having no room changes nothing.
    const logic::placeable_cell_t cell = put_down_cell(system, *player, *items.at(index));
    if (!cell.found) return kMenuRefused;
    if (take_off_if_worn(index)) refresh_player_hp_gauge(system);
    // The copy is taken after the equipment came off and keeps the full count, because the whole
    // entry is laid down at once.
    const data::item_t whole = *items.at(index);
    // The equipment taken off stays off when nothing could be placed.
    const auto lying = btl_add_select_item(system, *whole.info, cell.cell, whole, false);
    if (!lying) return kMenuRefused;
    if (const Interface::interface_t* f = system.interface ? system.interface->commands() : nullptr)
        queue_drop_fall(system, f->push_after_actor(lying->id), lying->id, {}, 0.0);
    log_line_beside(item_message(kPutDownMessage, whole));
    if (const Interface::interface_t* f = screen_facade())
        f->get_sub_container()->push(f->play_se_cstr("sb050", 1.0f));
    // done is cleared only on success; a refusal leaves the caller's value as it was.
    done = 0;
    items.modify();
    // The entry goes last, once the floor object exists.
    items.use_one(index, true);
    return kItemsChanged;
}

bool can_pick_up(battle_system_t& system, const data::item_t& item) {
    return accepts_at_feet(system, item);
}

int32_t pick_up(main_t& controller, const data::item_t& item, uint8_t& done) {
    if (pick_up_from_feet(controller, item, false, nullptr, nullptr) < 0) return kMenuRefused;
    done = 0;
    return kItemsChanged;
}

bool can_swap_foot_item(battle_system_t& system, const data::item_t& item) {
    if (item.id == 0) return false;
    // When the record is known, its id must agree with the item's and its kind must suit the item:
    // 7 to 9 for equipment, 6, 10 or 11 for anything else.
    if (item.info != nullptr) {
        if (item.info->game_id() != item.id) return false;
        const int32_t kind = item.info->kind();
        const bool fits =
            item.is_equipment() ? (kind >= 7 && kind <= 9) : (kind == 6 || kind == 10 || kind == 11);
        if (!fits) return false;
    }
    return data::items_list().size() != 0 && system.get_active_player() != nullptr;
}

int32_t swap_with_foot_item(main_t& controller, const data::item_t& item, uint8_t& done, int32_t index) {
    battle_system_t& system = *controller.system;
    data::item_list_t& items = data::items_list();
    if (items.at(index) == nullptr || !system.get_active_player()) return kMenuRefused;
    // The copy is made before the equipment comes off, so restoring it also brings back the owner.
    const std::vector<data::item_t> saved = items.entries();
    const int32_t saved_capacity = items.capacity();
    const bool taken_off = take_off_if_worn(index);
    if (taken_off) refresh_player_hp_gauge(system);
    const data::item_t removed = *items.at(index);
    items.modify();
    // The own entry leaves before the other item is picked up, which makes an exchange possible
    // with a full list: 20 of 20 entries become 19 and then 20 again.
    items.erase(index);
    stratum::cell_t cell{};
    int32_t taken_index = -1;
    if (pick_up_from_feet(controller, item, true, &taken_index, &cell) < 0) {
        // Undoes the exchange in full: entries and capacity return to the copy. If equipment had
        // come off it is worn again, so the passives are invalidated once more.
        items.modify_entries() = saved;
        items.set_capacity(saved_capacity);
        if (taken_off) data::invalidate_party_passives();
        return kMenuRefused;
    }
    // The item given away lies down on the cell the other one was taken from.
    if (removed.info != nullptr) btl_add_select_item(system, *removed.info, cell, removed, false);
    const data::item_t* taken = items.at(taken_index);
    // The entry may have joined an existing stack, so the name is read from the index the pick-up
    // reported, with the requested item as a substitute.
    log_line(item_message(kExchangedMessage, removed, taken != nullptr ? taken : &item));
    done = 0;
    return kItemsExchanged;
}

// ---- the trap underfoot -----------------------------------------------------------------------

bool has_foot_trap(battle_system_t& system, const info::unitinf_t* record) {
    // The null test keeps a missing record from matching a device that has no data.
    return record != nullptr && find_foot_trap(system, record) != nullptr;
}

int32_t use_foot_trap(main_t& controller, const info::unitinf_t* record) {
    battle_system_t& system = *controller.system;
    const auto player = system.get_active_player();
    const auto trap = player ? find_foot_trap(system, record) : nullptr;
    if (!trap) return kMenuRefused;
    lower_notes_t notes(system);
    notes.add(*trap);
    const lower_result_t result = controller.activate_device(*trap, player.get(), notes);
    // The notes are played whatever the outcome, so a sealed device shows its message although the
    // command is refused.
    play_notes(notes, result);
    return result.acted ? kMenuCommandStarted : kMenuRefused;
}

void install_dungeon_items() {
    // Lets the skill logic throw an item from the list by the same path as the menu: the throw
    // type's skill becomes the skill that is used, the effect at the target the one displayed.
    logic::logic_services().prepare_item_use = [](int32_t index, int32_t type,
                                                  logic::prepared_item_use_t& out) {
        battle_system_t* system = battle_system();
        throw_record_t thrown;
        // The temporary interface of the skill logic advances the serial.
        ++logic_serial;
        // The serial has already moved on at this point, even when the throw is refused, and out
        // is then left untouched.
        if (system == nullptr || !prepare_throw(*system, index, thrown, type)) return false;
        out.user = thrown.user;
        out.item = thrown.item;
        out.skill = thrown.direction;
        out.display = thrown.effect;
        return true;
    };
}

}  // namespace quenlow::battle
