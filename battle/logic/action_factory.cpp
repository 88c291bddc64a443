/*
 * Turns an action record into a logic action object through a table of maker functions indexed by
 * the record's type code. create_action reads the code, checks its range and calls the maker in
 * that slot. The table is one shared object built at its first use; install_action_maker and
 * reset_action_makers write to it, so a change holds for every later create_action call and leaves
 * actions already made as they are. make_bad_condition and make_hug_condition go round the table.
 */
#include "battle/logic/action_factory.h"

#include <array>

#include "battle/logic/action_classes.h"
#include "data/record_types.h"

namespace quenlow::battle::logic {

namespace {

// Each instantiation is a plain function whose address fits action_maker_t, so T's constructor
// must accept these five arguments, the use before the two records.
template <class T>
std::unique_ptr<action_t> make(act::action_t* order, unit_snapshot_t* user, skill_use_t* use,
                               const info::skillinf_t* record, const info::skillinf_t* lead_record) {
    return std::make_unique<T>(order, user, use, record, lead_record);
}

using maker_table_t = std::array<action_maker_t, kLastActionCode + 1>;

// Each code's own class; null for the gaps.
maker_table_t own_makers() {
    // The braces set every slot to null, so codes not assigned below, such as 10 or 33, stay gaps.
    // The array has 78 slots, which lets code 77 be its own index.
    maker_table_t t{};
    t[2] = make<attack_t>;
    t[3] = make<repair_t>;
    t[4] = make<condition_t>;
    t[5] = make<refresh_t>;
    t[6] = make<balloon_t>;
    t[7] = make<warp_t>;
    t[8] = make<level_t>;
    t[9] = make<curse_t>;
    t[11] = make<capture_t>;
    t[12] = make<summon_t>;
    t[13] = make<call_t>;
    t[14] = make<refine_t>;
    t[15] = make<append_t>;
    t[16] = make<detector_t>;
    t[17] = make<retreat_t>;
    t[18] = make<cremation_t>;
    t[19] = make<remove_t>;
    t[20] = make<dash_t>;
    t[21] = make<knockback_t>;
    t[22] = make<combine_t>;
    t[23] = make<oust_t>;
    t[24] = make<mutant_t>;
    t[25] = make<rev_log_t>;
    t[26] = make<down_mtg_t>;
    t[27] = make<forget_map_t>;
    t[28] = make<inflict_t>;
    t[29] = make<forget_item_t>;
    t[30] = make<hit_t>;
    t[31] = make<alert_t>;
    t[32] = make<drop_items_t>;
    t[34] = make<sacrifice_t>;
    t[35] = make<add_zone_t>;
    t[36] = make<appraise_t>;
    t[37] = make<steal_t>;
    t[38] = make<req_step_t>;
    t[41] = make<e_summon_t>;
    t[42] = make<absorb_t>;
    t[45] = make<take_bomb_t>;
    t[47] = make<greed_t>;
    t[49] = make<swap_t>;
    t[51] = make<walk_t>;
    t[52] = make<dealert_t>;
    t[55] = make<repos_valet_t>;
    t[56] = make<loss_t>;
    t[58] = make<add_tp_t>;
    t[59] = make<add_trap_t>;
    t[61] = make<copy_conditions_t>;
    t[62] = make<take_t>;
    t[63] = make<add_trap_fr_t>;
    t[65] = make<usage_rate_t>;
    t[66] = make<add_trap_ex_t>;
    t[67] = make<jamming_t>;
    t[68] = make<drop_equip_t>;
    t[69] = make<message_t>;
    t[70] = make<unequip_t>;
    t[71] = make<r_summon_t>;
    t[72] = make<dark_kfh_t>;
    t[73] = make<y_summon_t>;
    t[74] = make<auto_capture_t>;
    t[75] = make<s_summon_t>;
    t[76] = make<the_world_t>;
    t[77] = make<z_summon_t>;
    return t;
}

// A function-local static is built on the first call, so the table is ready whichever caller comes
// first.
maker_table_t& makers() {
    static maker_table_t table = own_makers();
    return table;
}

}  // namespace

std::unique_ptr<action_t> create_action(act::action_t* order, unit_snapshot_t* user, skill_use_t* use,
                                        const info::skillinf_t* record, const info::skillinf_t* lead_record) {
    if (record == nullptr) return nullptr;
    const int32_t code = record->read_i32(0x1C);
    // The range test has to precede the cast to size_t, where a negative code would become a huge
    // index. Codes 1 and 78 stop here; code 10 passes and then finds a null slot.
    if (code < kFirstActionCode || code > kLastActionCode) return nullptr;
    const action_maker_t maker = makers()[static_cast<size_t>(code)];
    return maker != nullptr ? maker(order, user, use, record, lead_record) : nullptr;
}

bool install_action_maker(int32_t code, action_maker_t maker) {
    if (code < kFirstActionCode || code > kLastActionCode || maker == nullptr) return false;
    action_maker_t& slot = makers()[static_cast<size_t>(code)];
    // Gaps cannot be filled and a null maker is refused above, so the set of codes that make an
    // action stays the same whatever is installed.
    if (slot == nullptr) return false;
    slot = maker;
    return true;
}

void reset_action_makers() {
    // The whole table is assigned at once, which drops every installed maker together.
    makers() = own_makers();
}

std::unique_ptr<action_t> make_bad_condition(act::action_t* order, unit_snapshot_t* user, skill_use_t* use,
                                             const info::skillinf_t* record,
                                             const info::skillinf_t* lead_record) {
    // Called directly, so a maker installed for some code has no effect on this action.
    return make<bad_condition_t>(order, user, use, record, lead_record);
}

std::unique_ptr<action_t> make_hug_condition(act::action_t* order, unit_snapshot_t* user, skill_use_t* use,
                                             const info::skillinf_t* record,
                                             const info::skillinf_t* lead_record) {
    return make<hug_condition_t>(order, user, use, record, lead_record);
}

}  // namespace quenlow::battle::logic
