/*
 * Lets scripts read and change the party's persistent data. A body converts its arguments, hands
 * the change to the data layer and pushes the resulting value, code or flag. Several bodies look
 * before they write, so that a call with nothing to change does not open a section for
 * modification. Where a script's amount is added to a stored value here, the sum is formed in 64
 * bits and saturated before it is passed on. A running battle matters to a few bodies: it blocks
 * switching companions, supplies the enemies for the boss test, and is what the two hooks act on.
 */
#include "battle/system/party_script.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "battle/system/battle_system.h"
#include "battle/system/presentation_script.h"
#include "battle/system/script_api.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/levels.h"
#include "data/party_ops.h"
#include "data/passives.h"
#include "data/record_tables.h"
#include "data/run_state.h"

namespace quenlow::battle {

namespace {

// Youkon limits and prices, youriki ranks.
constexpr uint32_t kPlayerYoukonLimit = 169;
// Has to stay below 0x7fff, the value youriki_rank_skill gives to entries that carry no rank;
// otherwise such an entry could match a question.
constexpr int32_t kHighestRankAsked = 15;
// btUnit byte 73, bit 2: the unit's youriki stays inactive.
constexpr uint8_t kYourikiInactive = 0x4;

// Brings a 64-bit result back into 32 bits by clamping instead of wrapping: 2147483000 + 1000
// becomes 2147483647, not a negative number. Callers must widen one operand before adding, or the
// overflow has already happened.
int32_t saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Tells whether a battle system is present, whatever state it is in.
bool battle_exists() {
    return battle_system() != nullptr;
}

// ---- resets, tests and fixed answers ----
int reset_status(lua_State* L) {
    return push_script_bool(L, data::reset_party_status(lua_toboolean(L, 1) != 0));
}
// Identifies every item with a nonzero id and, for equipment alone, clears the bound flag and
// drops an owner who is no longer in the exist section. An owner who is still a member is kept.
// Entries with id 0 are empty places and stay untouched.
int reset_item(lua_State* L) {
    data::item_list_t& items = data::items_list();
    items.modify();
    const std::set<int32_t>& exist = data::get_exist_section();
    for (data::item_t& item : items.modify_entries()) {
        if (item.id == 0) continue;
        item.set_identified(true);
        if (!item.is_equipment()) continue;
        item.flags &= ~data::kItemBound;
        if (item.owner != 0 && exist.count(item.owner) == 0) item.owner = 0;
    }
    // The dungeon section is optional, so it is tested before use and not created just to be
    // cleared.
    if (data::game_data().dungeon) data::game_data().dungeon->clear_identification();
    // Comes after the item loop, so that passives worked out anew are based on the changed items.
    data::invalidate_party_passives();
    return push_script_bool(L, true);
}
int reset_game_data(lua_State* L) {
    return push_script_bool(L, data::reset_run_data());
}
int test_status(lua_State* L) {
    // The data function takes the arguments in another order than the script: the integers from
    // positions 1, 3, 7 and 8 come first, then the numbers from 2, 4 and 9. Keep the positions in
    // step with the script declaration when changing either side.
    data::test_status(script_int(L, 1), script_int(L, 3), script_int(L, 7), script_int(L, 8),
                      lua_tonumber(L, 2), static_cast<float>(lua_tonumber(L, 4)), lua_tonumber(L, 9));
    return 0;
}
int test_status2(lua_State* L) {
    // Script positions 6 to 8 are packed into one array for the data function; it lives on this
    // stack frame, so it is valid during the call alone.
    const double ratios[3] = {lua_tonumber(L, 6), lua_tonumber(L, 7), lua_tonumber(L, 8)};
    data::test_status_from_block(script_int(L, 1), lua_tonumber(L, 2), script_int(L, 3), script_int(L, 4),
                                 script_int(L, 5), ratios);
    return 0;
}
// Shared body of the script functions that take a call and do nothing; the script gets no result.
int nothing(lua_State*) {
    return 0;
}
// Shared body of the script questions and requests with the fixed answer false; arguments are
// ignored.
int party_no(lua_State* L) {
    return push_script_bool(L, false);
}

// ---- party membership ----
int is_exist_player(lua_State* L) {
    return push_script_bool(L, data::player_exists(script_int(L, 1)));
}
// Id 0 is refused. For any other id the answer is true, also when it was a member already;
// membership is tested first so that a repeated call does not open the section for writing.
int enter_player(lua_State* L) {
    const int32_t id = script_int(L, 1);
    if (id == 0) return push_script_bool(L, false);
    if (!data::player_exists(id)) data::modify_exist_section().insert(id);
    return push_script_bool(L, true);
}
// Mirror of enter_player: true means that the id is absent afterwards, not that something was
// removed.
int leave_player(lua_State* L) {
    const int32_t id = script_int(L, 1);
    if (id == 0) return push_script_bool(L, false);
    if (data::player_exists(id)) data::modify_exist_section().erase(id);
    return push_script_bool(L, true);
}
int is_player_alive(lua_State* L) {
    // Asking must not create the status section.
    const auto& status = data::game_data().status;
    // Hit points are fractional, and less than one whole point counts as dead: 0.6 answers false,
    // 1.0 true. Without a status section the answer is false.
    return push_script_bool(L, status && std::max(status->get().hit_points, 0.0) >= 1.0);
}
int is_boss_alive(lua_State* L) {
    const data::battle_result_t& result = data::get_result_section();
    // Once a result other than -1 is recorded, its flag is the answer and the units are not looked
    // at. While it is -1, the live battle decides: one living unit with the enemy rank flag is
    // enough.
    if (result.result != -1) return push_script_bool(L, result.flag);
    const battle_system_t* system = battle_system();
    if (system == nullptr) return push_script_bool(L, false);
    for (const auto& [id, unit] : system->units)
        if (unit && (unit->flags() & unit::kTypeRankEnemy) != 0 && unit::unit_is_alive(*unit))
            return push_script_bool(L, true);
    return push_script_bool(L, false);
}

// ---- the player's level ----
int player_level(lua_State* L) {
    return push_script_int(L, data::get_pc_section().level);
}
int player_best_level(lua_State* L) {
    return push_script_int(L, data::get_pc_section().peak_level);
}
int player_exp(lua_State* L) {
    return push_script_int(L, data::get_pc_section().experience);
}
// Passes the wanted level together with the highest level for id 0, which stands for the player
// here, and answers the code of the level change.
int set_player_level(lua_State* L) {
    const int32_t level = script_int(L, 1);
    return push_script_int(
        L, level_record_set_level(data::modify_pc_section(), max_level_for(0), level, false).code);
}
int set_player_exp(lua_State* L) {
    level_record_t& pc = data::modify_pc_section();
    // The experience is stored first, with negative input raised to 0, because the level below is
    // derived from the stored value. Setting the level from the raw argument could leave the two
    // in disagreement.
    pc.experience = std::max(script_int(L, 1), 0);
    return push_script_int(
        L, level_record_set_level(pc, max_level_for(0), data::level_for_exp(pc.experience), false).code);
}

// ---- companions ----
int is_valet_alive(lua_State* L) {
    const int32_t id = script_int(L, 1);
    // Id 0 is ruled out before the lookup, so it is never reported as a living companion. As for
    // the player, at least one whole hit point is needed.
    return push_script_bool(L, id != 0 && data::status_unit_hp(id) >= 1.0);
}
int is_valet_exist(lua_State* L) {
    return push_script_bool(L, data::find_valet_record(script_int(L, 1)) != nullptr);
}
int is_valet_active(lua_State* L) {
    return push_script_bool(L, data::game_data().avalet.get().count(script_int(L, 1)) != 0);
}
int valet_level(lua_State* L) {
    return push_script_int(L, data::valet_level(script_int(L, 1)));
}
int valet_min_level(lua_State* L) {
    const info::unitinf_t* record = find_unitinf(script_int(L, 1));
    // Records of a kind other than 1 answer 0, like a missing record.
    if (record == nullptr || record->kind() != 1) return push_script_int(L, 0);
    // The byte is read as signed: 0x05 gives 5, while 0xFF would give -1 and not 255.
    return push_script_int(L, static_cast<int8_t>(record->raw[33]));
}
int valet_max_level(lua_State* L) {
    return push_script_int(L, data::valet_max_level());
}
int valet_exp(lua_State* L) {
    const data::valet_record_t* record = data::find_valet_record(script_int(L, 1));
    return push_script_int(L, record != nullptr ? record->level.experience : 0);
}
int remain_exp(lua_State* L) {
    return push_script_int(L, data::valet_remaining_exp(script_int(L, 1)));
}
// The experience between the companion's current level and the next one, independent of how much
// of it is already earned; with thresholds 1000 and 1500 the answer is 500. Without a record it is
// worked out for level 1.
int tender_exp(lua_State* L) {
    const data::valet_record_t* record = data::find_valet_record(script_int(L, 1));
    int32_t level = record != nullptr ? record->level.level : 1;
    if (level < 1) level = 1;
    // Keeps level + 1 below from overflowing.
    if (level == INT32_MAX) level = INT32_MAX - 1;
    const int32_t from = level_exp_threshold(level);
    const int32_t to = level_exp_threshold(level + 1);
    // INT32_MAX as a threshold means that there is no such step, for instance past the end of the
    // levels, so the answer is 0 and not a huge difference.
    if (from == INT32_MAX || to == INT32_MAX) return push_script_int(L, 0);
    return push_script_int(L, std::max(to - from, 0));
}
int valet_count(lua_State* L) {
    return push_script_int(L, static_cast<int32_t>(data::game_data().dvalet.get().size()));
}
// Refused while a battle exists, before anything is touched. An id without a record is also taken
// out of the active set, which clears a leftover entry, and the answer is false even though that
// removal was done.
int set_valet_active(lua_State* L) {
    const int32_t id = script_int(L, 1);
    if (battle_exists()) return push_script_bool(L, false);
    if (data::find_valet_record(id) != nullptr) {
        data::set_avalet(id, lua_toboolean(L, 2) != 0);
        return push_script_bool(L, true);
    }
    data::set_avalet(id, false);
    return push_script_bool(L, false);
}
// The level-change code of a change on the companion's record, 0 without one; the
// best experience follows either way.
template <typename Change>
int change_valet(lua_State* L, int32_t id, Change change) {
    int32_t code = 0;
    // The change works on the record in place and must return something with a code. Without a
    // record it is not called, so code stays 0.
    if (data::valet_record_t* record = data::modify_valet_record(id)) code = change(*record).code;
    data::raise_bexp_from_valet(id);
    return push_script_int(L, code);
}
int set_valet_level(lua_State* L) {
    const int32_t level = script_int(L, 2);
    return change_valet(L, script_int(L, 1),
                        [level](data::valet_record_t& r) { return data::valet_set_level(r, level, false); });
}
int set_valet_exp(lua_State* L) {
    const int32_t experience = script_int(L, 2);
    return change_valet(L, script_int(L, 1), [experience](data::valet_record_t& r) {
        // Replaces the experience, then adds 0 so that valet_add_exp works from the value just
        // stored and supplies the level-change result that change_valet expects.
        r.level.experience = std::max(experience, 0);
        return data::valet_add_exp(r, 0);
    });
}
int add_valet_exp(lua_State* L) {
    const int32_t amount = script_int(L, 2);
    return change_valet(L, script_int(L, 1),
                        [amount](data::valet_record_t& r) { return data::valet_add_exp(r, amount); });
}
int build_up_valet(lua_State* L) {
    const int32_t id = script_int(L, 1);
    // build_up_valet takes the id and not the record, so this body cannot use change_valet and
    // repeats its second step, the raise of the best experience, itself.
    const int32_t code = data::build_up_valet(id, script_int(L, 2)).code;
    data::raise_bexp_from_valet(id);
    return push_script_int(L, code);
}
// Removes the companion from the active set, then from the status units, then from the records, so
// that no active entry outlives its record. The last two are opened for writing only when they
// hold the id. The answer is true for every id but 0, even if nothing was stored for it.
int erase_valet(lua_State* L) {
    const int32_t id = script_int(L, 1);
    if (id == 0) return push_script_bool(L, false);
    data::set_avalet(id, false);
    if (auto& status = data::game_data().status; status && status->get().units.count(id) != 0)
        status->modify().units.erase(id);
    if (data::find_valet_record(id) != nullptr) data::game_data().dvalet.modify().erase(id);
    return push_script_bool(L, true);
}
int reset_active_valets(lua_State*) {
    data::reset_active_valets();
    return 0;
}

// ---- gauges and items during a battle ----
int on_change_mp(lua_State* L) {
    const int32_t amount = script_int(L, 1);
    if (auto& status = data::game_data().status; amount > 0 && status) {
        data::status_form_t& form = status->modify();
        const int32_t ceiling = std::max(data::get_ivalue(14), 0);
        // The ceiling bounds the old value, not the sum: with 50 stored, a ceiling of 40 and an
        // amount of 10, the old value becomes 40 and the result is 50.
        form.value1 = saturate(int64_t{std::min(std::max(form.value1, 0), ceiling)} + amount);
    }
    if (battle_system_t* system = battle_system(); system != nullptr && party_script_hooks().on_change_mp)
        party_script_hooks().on_change_mp(*system);
    return 0;
}
int rot_items(lua_State* L) {
    battle_system_t* system = battle_system();
    // The tests run left to right, so the hook is called only with a battle system and a function
    // in it; otherwise the answer is false.
    return push_script_bool(
        L, system != nullptr && party_script_hooks().rot_items && party_script_hooks().rot_items(*system));
}

// ---- youkon ----
int youkon(lua_State* L) {
    return push_script_int(L, data::get_ivalue(4));
}
int youkon_limit(lua_State* L) {
    // A negative configured limit is raised to 0.
    return push_script_int(L, std::max(config_table_get_int(kPlayerYoukonLimit, 999), 0));
}
int set_youkon(lua_State* L) {
    return push_script_int(L, data::set_youkon(script_int(L, 1)));
}
int add_youkon(lua_State* L) {
    const int32_t amount = script_int(L, 1);
    // An amount of 0 answers 0 without calling set_youkon, so the answer is not the current count.
    if (amount == 0) return push_script_int(L, 0);
    return push_script_int(L, data::set_youkon(saturate(int64_t{data::get_ivalue(4)} + amount)));
}
int valet_youkon(lua_State* L) {
    return push_script_int(L, data::valet_record_counter(script_int(L, 1), script_int(L, 2)));
}
int valet_youkon_limit(lua_State* L) {
    return push_script_int(L, data::valet_counter_limit(script_int(L, 1), script_int(L, 2)));
}
// The change that takes counter `index` to `value` (the data layer checks the index).
int32_t youkon_delta(int32_t id, int32_t index, int32_t value) {
    // With 30 in the counter, a target of 50 gives 20 and a target of 10 gives -20. The widening
    // matters for a target near INT32_MIN, where a 32-bit subtraction would overflow.
    return saturate(int64_t{value} - data::valet_record_counter(id, index));
}
// Turns the wanted value into a difference, so that setting and adding go through the same data
// function and its checks.
int set_valet_youkon(lua_State* L) {
    const int32_t id = script_int(L, 1);
    const int32_t index = script_int(L, 2);
    return push_script_int(L, data::add_valet_youkon(id, index, youkon_delta(id, index, script_int(L, 3))));
}
int add_valet_youkon(lua_State* L) {
    const int32_t amount = script_int(L, 3);
    if (amount == 0) return push_script_int(L, 0);
    return push_script_int(L, data::add_valet_youkon(script_int(L, 1), script_int(L, 2), amount));
}
// Asks for the cost of the same difference that set_valet_youkon would apply, but through the
// compute function instead of the add function.
int set_youkon_cost(lua_State* L) {
    const int32_t id = script_int(L, 1);
    const int32_t index = script_int(L, 2);
    return push_script_int(
        L, data::compute_add_youkon_cost(id, index, youkon_delta(id, index, script_int(L, 3))));
}
int add_youkon_cost(lua_State* L) {
    const int32_t amount = script_int(L, 3);
    if (amount == 0) return push_script_int(L, 0);
    return push_script_int(L, data::compute_add_youkon_cost(script_int(L, 1), script_int(L, 2), amount));
}

// ---- youriki ----
int youriki_limit(lua_State* L) {
    return push_script_int(L, data::youriki_value_limit());
}
int valet_youriki(lua_State* L) {
    return push_script_int(L, data::get_vyriki(script_int(L, 1)));
}
int set_valet_youriki(lua_State* L) {
    const int32_t id = script_int(L, 1);
    // set_vyriki takes the present value and the wanted one, so the present value has to be read
    // here first.
    return push_script_int(L, data::set_vyriki(id, data::get_vyriki(id), script_int(L, 2)));
}
int add_valet_youriki(lua_State* L) {
    const int32_t id = script_int(L, 1);
    const int32_t amount = script_int(L, 2);
    if (id == 0 || amount == 0) return push_script_int(L, 0);
    // Read once and used twice: as the old value for set_vyriki and as the base of the sum.
    const int32_t current = data::get_vyriki(id);
    return push_script_int(L, data::set_vyriki(id, current, saturate(int64_t{current} + amount)));
}
// Id 0 is active without a lookup, while any other id without a record is not. Only bit 0x4 of
// byte 73 counts: 0x05 answers false, 0x03 true.
int is_active_youriki(lua_State* L) {
    const int32_t id = script_int(L, 1);
    if (id == 0) return push_script_bool(L, true);
    const info::unitinf_t* record = find_unitinf(id);
    return push_script_bool(L, record != nullptr && (record->raw[73] & kYourikiInactive) == 0);
}
// True as soon as one companion with a nonzero id has reached the level cap, which is fetched once
// before the loop.
int check_youriki(lua_State* L) {
    const int32_t cap = data::valet_max_level();
    for (const auto& [id, record] : data::game_data().dvalet.get())
        if (id != 0 && record.level.level >= cap) return push_script_bool(L, true);
    return push_script_bool(L, false);
}
int youriki_rank(lua_State* L) {
    return push_script_int(L, data::get_ryriki(script_int(L, 1)));
}
int youriki_rank_limit(lua_State* L) {
    return push_script_int(L, data::valet_youriki_rank_limit(script_int(L, 1)));
}
int youriki_rank_skill(lua_State* L) {
    const int32_t id = script_int(L, 1);
    const int32_t rank = script_int(L, 2);
    if (id == 0 || rank < 1 || rank > kHighestRankAsked) return push_script_int(L, 0);
    const info::masterinf_t* master = btMaster.find(id);
    if (master == nullptr) return push_script_int(L, 0);
    for (int i = 0; i < info::masterinf_t::kEntryCount; ++i) {
        const info::master_entry_t& entry = master->entry(i);
        // A first level of 0x7fff marks an entry whose end level holds a rank. Other entries get
        // 0x7fff, which no accepted rank equals. With first level 0x7fff and end level 3 the entry
        // answers rank 3; with first level 5 it cannot match. The first match wins.
        const int32_t value = entry.first_level() == 0x7fff ? entry.end_level() : 0x7fff;
        if (value == rank) return push_script_int(L, entry.skill_id());
    }
    return push_script_int(L, 0);
}
int set_youriki_rank(lua_State* L) {
    return push_script_int(L, data::set_ryriki(script_int(L, 1), script_int(L, 2)));
}
int add_youriki_rank(lua_State* L) {
    const int32_t id = script_int(L, 1);
    const int32_t amount = script_int(L, 2);
    if (id == 0 || amount == 0) return push_script_int(L, 0);
    // The new rank is built on the present one and saturated; set_ryriki then receives the target
    // and not the difference.
    return push_script_int(L, data::set_ryriki(id, saturate(int64_t{data::get_ryriki(id)} + amount)));
}

// ---- shortcuts ----
int set_shortcut(lua_State* L) {
    const uint32_t slot = script_uint(L, 1);
    const int32_t id = script_int(L, 2);
    const int32_t extra = script_int(L, 3);
    if (slot >= 10) return push_script_bool(L, false);
    data::shortcut_slot_t& entry = data::modify_shortcut_section()[slot];
    // The top byte of the id chooses the rule: 0x10000005 gives 0x10. The cast to unsigned keeps
    // the shift from filling in sign bits, so an id with the top bit set lands at 0x80 or above
    // and is refused below.
    const uint32_t category = static_cast<uint32_t>(id) >> 24;
    if (id == 0 || category == 0) {
        // The script's third argument is dropped here, so the slot's second value is 0. Id 0 takes
        // this way too and overwrites what the slot held.
        entry = {id, 0};
    } else if (category >= 2 && category <= 8) {
        const info::unitinf_t* record = find_unitinf(id);
        if (record == nullptr) return push_script_bool(L, false);
        // A throwaway item is built from the record just to learn the plus value that a new one
        // starts with; for anything but equipment 0 is stored. The script's extra is not used for
        // these categories.
        data::item_t item;
        item.init_from_info(record, 0);
        entry = {id, item.is_equipment() ? item.plus_value : 0};
    } else if (category == 0x10 || category == 0x12) {
        // The two categories for which the script's extra value is kept as given.
        entry = {id, extra};
    } else {
        return push_script_bool(L, false);
    }
    return push_script_bool(L, true);
}

}  // namespace

// The hooks are filled with the defaults on the first call and live until the program ends. A
// reference is returned, so an assignment through it changes what on_change_mp and rot_items call
// from then on, until it is put back.
party_script_hooks_t& party_script_hooks() {
    static party_script_hooks_t hooks{btl_on_change_mp, btl_rot_items};
    return hooks;
}

const luaL_Reg* party_script_functions() {
    // Several names share one body, so a change to nothing or party_no reaches every name bound to
    // it.
    static const luaL_Reg functions[] = {
        {"_BTL_ResetStatus", reset_status},
        {"BTL_ResetItem", reset_item},
        {"BTL_ResetGameData", reset_game_data},
        {"BTL_TestLatestValetLevel", party_no},
        {"_BTL_TestStatus", test_status},
        {"_BTL_TestStatus2", test_status2},
        {"_BTL_TestPoint", nothing},
        {"BTL_IsExistPlayer", is_exist_player},
        {"BTL_EnterPlayer", enter_player},
        {"BTL_LeavePlayer", leave_player},
        {"BTL_IsPlayerAlive", is_player_alive},
        {"BTL_IsBossAlive", is_boss_alive},
        {"BTL_GetPlayerLevel", player_level},
        {"BTL_GetPlayerBestLevel", player_best_level},
        {"BTL_GetPlayerExp", player_exp},
        {"BTL_SetPlayerLevel", set_player_level},
        {"BTL_SetPlayerExp", set_player_exp},
        {"_BTL_SetBogy", party_no},
        {"_BTL_IsValetAlive", is_valet_alive},
        {"BTL_IsValetExist", is_valet_exist},
        {"BTL_IsValetActive", is_valet_active},
        {"BTL_GetValetLevel", valet_level},
        {"BTL_GetValetMinLevel", valet_min_level},
        {"_BTL_GetValetMaxLevel", valet_max_level},
        {"BTL_GetValetExp", valet_exp},
        {"BTL_GetRemainExp", remain_exp},
        {"BTL_GetTenderExp", tender_exp},
        {"BTL_GetValetCount", valet_count},
        {"BTL_SetValetActive", set_valet_active},
        {"BTL_SetValetLevel", set_valet_level},
        {"BTL_SetValetExp", set_valet_exp},
        {"BTL_AddValetExp", add_valet_exp},
        {"BTL_BuildUpValet", build_up_valet},
        {"BTL_EraseValet", erase_valet},
        {"BTL_ResetActiveValets", reset_active_valets},
        {"BTL_OnChangeMP", on_change_mp},
        {"BTL_RotItems", rot_items},
        {"BTL_GetYoukon", youkon},
        {"BTL_GetYoukonLimit", youkon_limit},
        {"BTL_SetYoukon", set_youkon},
        {"BTL_AddYoukon", add_youkon},
        {"_BTL_GetValetYoukon", valet_youkon},
        {"_BTL_GetValetYoukonLimit", valet_youkon_limit},
        {"BTL_SetValetYoukon", set_valet_youkon},
        {"BTL_AddValetYoukon", add_valet_youkon},
        {"BTL_ComputeSetYoukonCost", set_youkon_cost},
        {"BTL_ComputeAddYoukonCost", add_youkon_cost},
        {"BTL_GetValetYourikiLimit", youriki_limit},
        {"BTL_GetValetYouriki", valet_youriki},
        {"BTL_SetValetYouriki", set_valet_youriki},
        {"BTL_AddValetYouriki", add_valet_youriki},
        {"_BTL_IsActiveYouriki", is_active_youriki},
        {"BTL_CheckYouriki", check_youriki},
        {"BTL_ActivateYouriki", nothing},
        {"BTL_InactivateYouriki", nothing},
        {"BTL_GetValetYourikiRank", youriki_rank},
        {"BTL_GetValetYourikiRankLimit", youriki_rank_limit},
        {"BTL_GetValetYourikiRankSkill", youriki_rank_skill},
        {"BTL_SetValetYourikiRank", set_youriki_rank},
        {"BTL_AddValetYourikiRank", add_youriki_rank},
        {"_BTL_SetShortcut", set_shortcut},
        {"BTL_IsDemoMode", party_no},
        {nullptr, nullptr},
    };
    return functions;
}

}  // namespace quenlow::battle
