/*
 * Records a unit's maximum HP, side and stats before an effect, and routes later HP changes
 * through that recorded maximum. It also addresses orders made for a unit. The HP functions need a
 * snapshot that holds a unit.
 */
#include "battle/logic/snapshot.h"

namespace quenlow::battle::logic {

unit_snapshot_t::unit_snapshot_t(std::shared_ptr<unit::unit_t> u) : unit(std::move(u)) {
    // Without a unit the fields keep their defaults and unit_ptr stays null.
    if (!unit) return;
    unit_ptr = unit.get();
    recorded_max_hp = unit->max_hp();
    hostile = unit->hostile_flags() != 0 ? 1 : 0;
    side = unit->side_code();
    base_stats = unit->base_stats_now();
    const unit::stat_quad_t passive = unit->passive_stat_bonus(base_stats);
    for (size_t i = 0; i < base_stats.size(); ++i) bonus_stats[i] = base_stats[i] + passive[i];
    // Starts as a copy of the base because the bonus is applied to it in place, with base_stats
    // passed separately as the reference.
    equipped_stats = base_stats;
    unit->apply_stat_bonus(equipped_stats, base_stats);
}

unit_snapshot_t::~unit_snapshot_t() = default;

void set_unit_hp(unit_snapshot_t& snapshot, double value) {
    if (snapshot.unit->set_hp(value, false, snapshot.recorded_max_hp))
        snapshot.recorded_max_hp = snapshot.unit->max_hp();
}

data::dungeon_engine_t hit_engine_of(const unit_snapshot_t& target) {
    return target.hostile != 0 ? data::dungeon_engine_t::hit_marked : data::dungeon_engine_t::hit;
}

double capped_amount(const unit_snapshot_t& snapshot) {
    return snapshot.unit->hp_capped(snapshot.recorded_max_hp);
}

std::vector<int32_t> make_unit_id_list(const unit::object_t& first, const unit::object_t& second) {
    return {first.id, second.id};
}

void address_order(act::toppable_t& order, const unit::object_t& unit, const unit::object_t* subject) {
    if (subject != nullptr) {
        order.targets = make_unit_id_list(unit, *subject);
        order.subject = 0;
        order.follows_last = 0;
        order.waits_for_units = 0;
    } else {
        // follows_last is not touched here, so it keeps the value the order already had.
        order.subject = unit.id;
        order.targets.clear();
        order.waits_for_units = 1;
    }
}

}  // namespace quenlow::battle::logic
