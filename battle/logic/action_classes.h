// The logic action classes the factory makes, one per action type code, each with
// the mix-ins its type has.
//
// The classes here are the shape every action type has in the skill executor's
// passes: a class answers compute with false, its hit test with a hit, a global step
// before the targets with "no effect" and does nothing after them, until the part
// that owns the action type gives it its behaviour, either by defining the class's
// operations here (the skill logic's own condition and attack actions) or by
// installing a maker for its code in the factory (the action catalogue).
#pragma once

#include "battle/logic/action.h"
#include "battle/logic/condition_actions.h"

namespace quenlow::battle::logic {

// Default steps of the mix-ins.
struct hit_step_t : has_is_hit_t {
    bool is_hit(unit_snapshot_t&) override { return true; }
};
struct before_step_t : has_global_before_compute_t {
    bool before_compute(const target_list_t&) override { return false; }
};
struct local_before_step_t : before_step_t {
    bool is_global() const override { return false; }
};
struct after_step_t : has_global_after_compute_t {
    void after_compute(const target_list_t&, int32_t) override {}
};

// Bases shared by several types.
class global_bad_t : public action_t, public before_step_t {
public:
    using action_t::action_t;
};
class add_trap_b_t : public action_t, public before_step_t {
public:
    using action_t::action_t;
};

class passive_view_t;

// The action of every record that hurts (type code 2): evasion and deflection, the
// joint attack, the damage formula, reflection and the applied result.
class attack_t : public action_t, public has_is_hit_t, public has_global_before_compute_t {
public:
    using action_t::action_t;

    bool is_hit(unit_snapshot_t& target) override;
    bool call(act::subject_t& subject, unit_snapshot_t& target, const target_list_t& targets) override;
    // The weapon effect of the attack; always true.
    bool before_compute(const target_list_t& targets) override;
    bool is_global() const override { return false; }
    // Applies a computed blow to the victim; the act unit is the victim's record in
    // the order. Always true.
    bool apply_damage(act::subject_t& act_unit, unit_snapshot_t& victim, unit_snapshot_t& source,
                      passive_view_t& source_passives, double victim_hp, double damage, bool weapon_hit,
                      bool lethal, bool critical, bool command_flag, bool reflected);

private:
    // 1 when the attack misses the target, else 0.
    int32_t evasion_roll(unit_snapshot_t& target);
};

#define QUENLOW_LOGIC_ACTION(name, base, ...)             \
    class name : public base __VA_OPT__(, ) __VA_ARGS__ { \
    public:                                               \
        using base::base;                                 \
    }

QUENLOW_LOGIC_ACTION(repair_t, action_t);
QUENLOW_LOGIC_ACTION(warp_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(level_t, action_t, public hit_step_t);
QUENLOW_LOGIC_ACTION(curse_t, action_t, public hit_step_t);
QUENLOW_LOGIC_ACTION(capture_t, action_t, public hit_step_t);
QUENLOW_LOGIC_ACTION(summon_t, action_t, public before_step_t);
// The base of the actions that call units.
QUENLOW_LOGIC_ACTION(base_call_t, action_t);
QUENLOW_LOGIC_ACTION(call_t, base_call_t);
QUENLOW_LOGIC_ACTION(refine_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(append_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(detector_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(retreat_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(cremation_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(remove_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(dash_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(knockback_t, action_t, public after_step_t);
QUENLOW_LOGIC_ACTION(combine_t, action_t);
QUENLOW_LOGIC_ACTION(oust_t, action_t, public hit_step_t);
QUENLOW_LOGIC_ACTION(mutant_t, action_t);
QUENLOW_LOGIC_ACTION(rev_log_t, action_t);
QUENLOW_LOGIC_ACTION(down_mtg_t, action_t);
QUENLOW_LOGIC_ACTION(forget_map_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(forget_item_t, action_t);
QUENLOW_LOGIC_ACTION(hit_t, action_t, public hit_step_t);
QUENLOW_LOGIC_ACTION(alert_t, global_bad_t);
QUENLOW_LOGIC_ACTION(drop_items_t, action_t);
QUENLOW_LOGIC_ACTION(sacrifice_t, action_t);
QUENLOW_LOGIC_ACTION(add_zone_t, action_t, public hit_step_t);
QUENLOW_LOGIC_ACTION(appraise_t, action_t, public hit_step_t);
QUENLOW_LOGIC_ACTION(steal_t, action_t, public hit_step_t);
QUENLOW_LOGIC_ACTION(req_step_t, action_t);
QUENLOW_LOGIC_ACTION(e_summon_t, base_call_t);
QUENLOW_LOGIC_ACTION(absorb_t, action_t, public after_step_t);
QUENLOW_LOGIC_ACTION(take_bomb_t, base_call_t, public before_step_t);
QUENLOW_LOGIC_ACTION(swap_t, action_t);
QUENLOW_LOGIC_ACTION(walk_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(dealert_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(repos_valet_t, action_t, public before_step_t, public after_step_t);
QUENLOW_LOGIC_ACTION(loss_t, global_bad_t);
QUENLOW_LOGIC_ACTION(add_tp_t, action_t, public after_step_t);
QUENLOW_LOGIC_ACTION(add_trap_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(take_t, action_t, public hit_step_t);
QUENLOW_LOGIC_ACTION(add_trap_fr_t, add_trap_b_t);
QUENLOW_LOGIC_ACTION(usage_rate_t, action_t);
QUENLOW_LOGIC_ACTION(add_trap_ex_t, add_trap_b_t);
QUENLOW_LOGIC_ACTION(jamming_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(drop_equip_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(message_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(unequip_t, action_t, public hit_step_t);
QUENLOW_LOGIC_ACTION(r_summon_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(dark_kfh_t, global_bad_t);
QUENLOW_LOGIC_ACTION(y_summon_t, base_call_t);
QUENLOW_LOGIC_ACTION(auto_capture_t, action_t);
QUENLOW_LOGIC_ACTION(s_summon_t, action_t, public before_step_t);
QUENLOW_LOGIC_ACTION(the_world_t, global_bad_t);
QUENLOW_LOGIC_ACTION(z_summon_t, base_call_t);

#undef QUENLOW_LOGIC_ACTION

}  // namespace quenlow::battle::logic
