// The thieves' actions: steal (type 37) takes one item, from the party's belongings
// when the target is on the party side or from what an enemy carries; take (type 62)
// takes money. An enemy thief keeps the loot and waits before stealing again; a
// party thief puts it into the party's belongings or purse. Each target is decided
// once per use through the hit memo.
#pragma once

#include <cstdint>

#include "battle/logic/action_classes.h"

namespace quenlow::data {
struct item_t;
}

namespace quenlow::battle::actions {

// ---- tests (change nothing) ----
bool steal_can_hold(const unit::unit_t& user, const unit::unit_t& target);
bool steal_has_loot(const unit::unit_t& target, const info::unitinf_t* thief);
bool take_can_hold(const unit::unit_t& user, const unit::unit_t& target);
bool take_has_money(const unit::unit_t& target, const info::skillinf_t& record);
// How much more money the unit can hold.
int32_t money_room(const unit::unit_t& unit);

class steal_action_t : public logic::steal_t {
public:
    using logic::steal_t::steal_t;
    bool is_hit(logic::unit_snapshot_t& target) override;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;

private:
    bool steal_from_party(logic::unit_snapshot_t& target);
    bool steal_from_enemy(logic::unit_snapshot_t& target);
};

class take_action_t : public logic::take_t {
public:
    using logic::take_t::take_t;
    bool is_hit(logic::unit_snapshot_t& target) override;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

// Hands the loot to the user; false when it cannot take it.
bool take_item_into(logic::action_t& action, logic::unit_snapshot_t& target, data::item_t item,
                    int32_t message);
bool take_money_into(logic::action_t& action, logic::unit_snapshot_t& target, int32_t amount);

void install_steal_take();

}  // namespace quenlow::battle::actions
