/*
 * Decides whether a unit may follow its partner's last warp and supplies the placement for doing
 * so. The record functions write marks and counters into the dung2 record; for_follow copies the
 * places into a context, can_follow checks the live record against the counters in the mover's
 * ai_t, and warp builds the placement. The context holds both units weakly, so the methods lock
 * them again and cope with a unit that is gone.
 */
#include "battle/logic/warp_follow.h"

#include <algorithm>

#include "battle/base/system.h"
#include "battle/logic/services.h"
#include "battle/unit/unit.h"
#include "data/record_tables.h"
#include "data/run_state.h"

namespace quenlow::battle::logic {

namespace {

// Passives that bar a mover from following; the last two are kConditionMoved and kConditionCarry.
constexpr int32_t kNoFollow[] = {0x24000003, 0x24000006, 0x24000007};

// Cells between two rectangles (exclusive ends): 0 when they overlap.
int32_t chebyshev_gap(const stratum::both_edge_t& a, const stratum::both_edge_t& b) {
    // end - 1 is the last cell covered. With a over x 2 to 3 (end 4) and b beginning at 6, dx is 6
    // - 3 = 3. Rectangles side by side give 1, not 0.
    const int32_t dx = std::max({0, b.begin.x - (a.end.x - 1), a.begin.x - (b.end.x - 1)});
    const int32_t dz = std::max({0, b.begin.z - (a.end.z - 1), a.begin.z - (b.end.z - 1)});
    return std::max(dx, dz);
}

}  // namespace

// The fields of the dung2 record that hold the marks.
player_warp_mark_t player_warp_mark(const data::dung2_record_t& record) {
    return {record.b, record.c, record.d, record.e};
}

void record_player_warp_mark(data::dung2_record_t& record, uint32_t cell, int32_t dir) {
    record.b = cell;
    record.c = dir;
    record.d = true;
    ++record.e;
}

void record_valet_warp_mark(data::dung2_record_t& record, int32_t race, uint32_t cell, int32_t dir) {
    // A later warp of the same race replaces the earlier mark.
    record.key_map[race] = {cell, dir};
}

bool has_valet_warp_mark(const data::dung2_record_t& record, int32_t race) {
    return record.key_map.count(race) != 0;
}

int32_t valet_warp_counter(const data::dung2_record_t& record) {
    return record.f;
}

void reset_warp_marks(data::dung2_record_t& record) {
    ++record.e;
    ++record.f;
    record.d = false;
    record.key_map.clear();
}

warpable_t::warpable_t() : warp_locate_t() {}

warpable_t warpable_t::for_follow(const std::shared_ptr<unit::unit_t>& partner_unit,
                                  const std::shared_ptr<unit::unit_t>& mover_unit) {
    warpable_t context;
    context.marks = &data::get_dung2_record();
    if (mover_unit) context.final_place = {mover_unit->left(), mover_unit->top(), mover_unit->dir()};
    const player_warp_mark_t mark = player_warp_mark(*context.marks);
    // Guards the division and skips cells off the grid, leaving x and y at their defaults. With a
    // width of 56, cell 115 becomes x 3, y 2.
    if (mark.cell < stratum::grid_cell_count && stratum::grid_width > 0) {
        context.transit_place.x =
            static_cast<int32_t>(mark.cell % static_cast<uint32_t>(stratum::grid_width));
        context.transit_place.y =
            static_cast<int32_t>(mark.cell / static_cast<uint32_t>(stratum::grid_width));
    }
    context.transit_place.dir = mark.dir;
    context.partner = partner_unit;
    context.mover = mover_unit;
    context.unbound = 0;
    context.following = 1;
    return context;
}

std::shared_ptr<unit::unit_t> warpable_t::tracked_mover(const unit::unit_t& unit) const {
    std::shared_ptr<unit::unit_t> m = mover.lock();
    return m.get() == &unit ? m : nullptr;
}

bool warpable_t::can_follow(const unit::unit_t& unit) const {
    const std::shared_ptr<unit::unit_t> m = tracked_mover(unit);
    const std::shared_ptr<unit::unit_t> p = partner.lock();
    if (!m || !p || marks == nullptr) return false;
    const std::shared_ptr<ai_t> ai = m->get_ai();
    if (!ai) return false;
    if ((p->party_flags() & unit::kTypePlayer) != 0) {
        const player_warp_mark_t mark = player_warp_mark(*marks);
        // A counter equal to the one in the ai_t means this mark is not open to the mover; each
        // recorded player warp raises the counter and so opens a new one.
        if (!mark.valid || mark.counter == ai->player_warp_mark) return false;
    } else if (!has_valet_warp_mark(*marks, p->race_id()) ||
               valet_warp_counter(*marks) == ai->valet_warp_mark) {
        return false;
    }
    // The living count is the reach: a count of 3 allows a gap of up to 3. Without a system it is
    // 0, and only overlapping areas pass.
    const int32_t living = m->system != nullptr ? m->system->living_chain_count(0) : 0;
    if (chebyshev_gap(p->area(), m->area()) > living) return false;
    return std::none_of(std::begin(kNoFollow), std::end(kNoFollow),
                        [&](int32_t id) { return m->has_passive(id); });
}

std::shared_ptr<warping_t> warpable_t::warp() {
    if (following == 0) return nullptr;
    // The context does not own the placement. Once the last holder lets go, the next call builds a
    // new one.
    if (std::shared_ptr<warping_t> held = cached_warp.lock()) return held;
    std::shared_ptr<warping_t> made;
    if (logic_services().make_warping) {
        made = logic_services().make_warping(final_place, transit_place, partner, mover);
    } else {
        made = std::make_shared<warping_t>(final_place, transit_place, partner, mover);
        made->place();
    }
    if (!made) return nullptr;
    cached_warp = made;
    // Only expired entries at the back are dropped; one beneath a living entry stays until that
    // entry goes.
    if (const std::shared_ptr<unit::unit_t> m = mover.lock()) {
        while (!m->warps.empty() && m->warps.back().expired()) m->warps.pop_back();
        m->warps.push_back(made);
    }
    return made;
}

// Leaves the list untouched for a default context, another unit or a mover that no longer exists.
void warpable_t::filter_candidates(const unit::unit_t& unit, data::learned_skills_t& candidates) const {
    if (following == 0 || !tracked_mover(unit)) return;
    std::erase_if(candidates, [](const data::learned_skill_t& entry) {
        const info::skillinf_t* record =
            entry.entry != nullptr ? find_skillinf_by_value(entry.entry->skill_id()) : nullptr;
        // An entry stays only if its record is found, bit 0x20 of byte 0x54 is set and bit 0x02 of
        // byte 0x51 is clear.
        return record == nullptr || (record->raw[0x54] & 0x20) == 0 || (record->raw[0x51] & 0x02) != 0;
    });
}

}  // namespace quenlow::battle::logic
