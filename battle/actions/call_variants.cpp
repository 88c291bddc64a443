/*
 * Implements four summoning actions: the party ambush, the ring summon, the crowd summon and the
 * bomb throw, with the usability tests that tell the decision making when to choose them. Each
 * action settles which kinds to make, gathers candidate cells, spawns silently or by throw through
 * the installed services, and passes the new units to the shared presentation with a log line.
 * Random choices mostly come from a copy of a stored engine, so the stored one moves by a fixed
 * step. The ring summon also keeps its state in the run's dungeon record, which its usability test
 * reads.
 */
#include "battle/actions/call_variants.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>

#include "battle/actions/action_services.h"
#include "battle/actions/call_family.h"
#include "battle/actions/call_variant_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/actions/item_lines.h"
#include "battle/base/logic_records.h"
#include "battle/base/logic_serial.h"
#include "battle/base/suborder_records.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/conditions.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_reactions.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/battle_params.h"
#include "data/btConfig.h"
#include "data/formulas.h"
#include "data/record_tables.h"
#include "data/record_types.h"
#include "data/run_state.h"
#include "olib/float_utils.h"
#include "olib/odlDeserialize.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kTextBombs = 205;
constexpr int32_t kEntranceRing = 2;
constexpr int32_t kEntranceCrowd = 5;
constexpr int32_t kNoLimit = 0x7FFFFFFF;
constexpr int32_t kUnset = static_cast<int32_t>(0x80000000u);
// Clears bit 23 of a skill id before the parameter lookup, so 0x800005 and 5 find the same entry.
constexpr uint32_t kSkillIdMask = ~0x800000u;
constexpr int32_t kFloorKinds = 16;
// The difficulty record's packed level tables (six entries each): ordinary enemies,
// then those of the second class.
constexpr size_t kLevelTableOffset[2] = {20, 44};
constexpr int32_t kStrengthenedLevelConfig = 102;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

call_variant_services_t& services() {
    return call_variant_services();
}

// The one ordering behind every sorted cell list here. Sorting, binary search and equal_range must
// all use it, or the lookups miss cells that are present.
bool row_then_column(stratum::cell_t a, stratum::cell_t b) {
    return std::tie(a.z, a.x) < std::tie(b.z, b.x);
}

void sort_unique_cells(std::vector<stratum::cell_t>& cells) {
    std::sort(cells.begin(), cells.end(), row_then_column);
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

// The end edge is exclusive: an area from (3, 4) to (5, 6) yields (3, 4), (4, 4), (3, 5) and (4,
// 5).
void append_rect_cells(std::vector<stratum::cell_t>& cells, const stratum::both_edge_t& r) {
    for (int32_t y = r.begin.z; y < r.end.z; ++y)
        for (int32_t x = r.begin.x; x < r.end.x; ++x) cells.push_back({x, y});
}

stratum::both_edge_t widened(const stratum::both_edge_t& r, int32_t by) {
    return {{r.begin.x - by, r.begin.z - by}, {r.end.x + by, r.end.z + by}};
}

// The tries of a drawing for `wanted` kinds (2 x wanted + 10), without overflow.
int64_t tries_for(int32_t wanted) {
    // For 3 wanted kinds this is 16 tries. The bound is what ends a drawing loop whose lottery
    // keeps giving ids without a record.
    return 2 * static_cast<int64_t>(wanted) + 10;
}

std::shared_ptr<unit::unit_t> spawn(const enemy_request_t& request) {
    return services().spawn_enemy ? services().spawn_enemy(request) : nullptr;
}

std::optional<stratum::cell_t> cell_near(const system_t* system, const info::unitinf_t& kind,
                                         stratum::cell_t start, int32_t dir) {
    return services().kind_cell_near ? services().kind_cell_near(system, kind, start, dir) : std::nullopt;
}

bool fits(const system_t* system, const info::unitinf_t& kind, stratum::cell_t cell, int32_t placement) {
    return services().kind_fits && services().kind_fits(system, kind, cell, placement);
}

// Null both when the lottery gives 0 and when the id has no record; callers let either case use up
// one of their tries.
const info::unitinf_t* drawn_race() {
    const int32_t id = services().draw_race ? services().draw_race() : 0;
    return id != 0 ? find_unitinf(id) : nullptr;
}

int32_t pick(Xorshift::xorshift_t<64>& engine, const drop_lottery_t& list) {
    data::weighted_list_t weights;
    weights.reserve(list.candidates.size());
    for (const drop_candidate_t& c : list.candidates) weights.push_back({c.weight, c.id});
    return data::pick_weighted_with_total(engine, weights, list.total);
}

// A copy of the AI engine to draw from; the stored one moves on by one step.
Xorshift::xorshift_t<64> take_copy(Xorshift::xorshift_t<64>& stored) {
    Xorshift::xorshift_t<64> copy = stored;
    // The stored engine advances once however many numbers the copy yields, so later draws from it
    // do not depend on how many tries this summon needed.
    stored();
    return copy;
}

// Presents first and logs second. An empty text, an empty unit list or a missing order each
// suppress the log line.
void announce(logic::action_t& action, const std::vector<std::shared_ptr<unit::unit_t>>& units, bool may_act,
              int32_t entrance, bool flag, const std::shared_ptr<void>& shared, std::string text) {
    if (present_called(action, units, may_act, entrance, flag, shared) && !text.empty() &&
        action.order != nullptr)
        logic::add_show_log(*action.order, std::move(text), kCallTiming);
}

bool target_qualifies(const act::subject_t& subject, const unit::unit_t& t) {
    return subject.hit_level >= 2 && unit::unit_is_alive(t) && !t.is_inert();
}

// The run's count of ring summons (the recall mark beside it is flag2).
int32_t& ring_summon_runs(data::dungeon_record_t& record) {
    return record.ring_summon_runs;
}
int32_t ring_summon_runs(const data::dungeon_record_t& record) {
    return record.ring_summon_runs;
}

}  // namespace

drop_lottery_t deliverable_list(int32_t skill_id, uint32_t index) {
    return btparam_deliverable_lottery(
        btparam_find(static_cast<int32_t>(static_cast<uint32_t>(skill_id) & kSkillIdMask)), index);
}

// Counts only units with hostile bit 0x01 that are alive and not inert. The crowd summon uses it
// both for its chance and for its remaining room, so the two agree on who counts.
int32_t count_ordinary_enemies(const system_t* system) {
    int32_t n = 0;
    if (system == nullptr) return n;
    for (const auto& [id, u] : system->units)
        if (u && (u->hostile_flags() & 0x01) != 0 && !u->is_inert() && unit::unit_is_alive(*u)) ++n;
    return n;
}

// ---- the party ambush ----

bool e_summon_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    if (!target_qualifies(subject, *target.unit)) return false;
    unit::unit_t& u = *user->unit;
    const auto ai = u.get_ai();
    // The source word selects how kinds are found: a positive id repeats that one kind, -1 draws
    // from a single deliverable list, -2 goes through the deliverable lists in turn, and any other
    // value uses the floor's race lottery.
    const int32_t source = record->read_i32(32);
    const int32_t wanted = record->read_i32(40);
    const int32_t skill = record->read_i32(0);

    std::vector<const info::unitinf_t*> kinds;
    const auto room = [&] { return static_cast<int32_t>(kinds.size()) < wanted; };
    if (source > 0) {
        if (const info::unitinf_t* kind = find_unitinf(source))
            for (int32_t i = 0; i < wanted; ++i) kinds.push_back(kind);
    } else if (source == -1) {
        // The number of earlier summons by this user selects the list, so successive summons can
        // draw from different ones.
        const drop_lottery_t list = deliverable_list(skill, ai->summon_count);
        if (!list.candidates.empty()) {
            Xorshift::xorshift_t<64> copy = take_copy(ai->engine_c);
            for (int64_t i = 0; i < tries_for(wanted) && room(); ++i)
                if (const info::unitinf_t* kind = find_unitinf(pick(copy, list))) kinds.push_back(kind);
        }
    } else if (source == -2) {
        const tagged_node_t& params =
            btparam_find(static_cast<int32_t>(static_cast<uint32_t>(skill) & kSkillIdMask));
        const tagged_node_t* deliverable = params.find("deliverable");
        const size_t n = deliverable != nullptr && deliverable->is_array() ? deliverable->size() : 0;
        if (n > 0) {
            Xorshift::xorshift_t<64> copy = take_copy(ai->engine_c);
            drop_lottery_t list;
            // Try i loads list i while there is one, after which the last list stays in use. With
            // 2 lists and 3 wanted, try 0 draws from list 0 and every later try from list 1, up to
            // 16 tries. An empty list costs its try without a draw.
            for (int64_t i = 0; i < tries_for(wanted) && room(); ++i) {
                if (static_cast<uint64_t>(i) < n)
                    list = btparam_deliverable_lottery(params, static_cast<uint32_t>(i));
                if (list.candidates.empty()) continue;
                if (const info::unitinf_t* kind = find_unitinf(pick(copy, list))) kinds.push_back(kind);
            }
        }
    } else {
        for (int64_t i = 0; i < tries_for(wanted) && room(); ++i)
            if (const info::unitinf_t* kind = drawn_race()) kinds.push_back(kind);
    }
    // Raised before the failure checks, so a summon that finds no kind or no anchor still moves on
    // to the next list.
    ++ai->summon_count;
    if (kinds.empty()) return false;

    std::vector<std::shared_ptr<unit::unit_t>> anchors;
    if (system != nullptr)
        if (auto player = system->get_active_player()) anchors.push_back(player);
    for (const auto& c : party_chain(system))
        if (unit::unit_is_alive(*c)) anchors.push_back(c);
    if (anchors.empty()) return false;

    // Two rings around every anchor, each cell facing the unit it surrounds.
    struct entry_t {
        stratum::cell_t cell;
        int32_t facing;
    };
    const int32_t distance = record->read_i32(48);
    std::vector<entry_t> entries;
    for (const auto& anchor : anchors)
        for (int32_t d = 0; d < 8; ++d) {
            const stratum::cell_t step = stratum::direction_offset(d);
            // Computed in 64 bits and clamped, so an extreme distance in the record cannot
            // overflow a coordinate. With distance 2, an anchor at (10, 10) and a step of (1, 0)
            // this gives (12, 10) and (13, 10), measured from the anchor's begin corner even for
            // larger units.
            for (const int64_t r : {static_cast<int64_t>(distance), static_cast<int64_t>(distance) + 1}) {
                const auto at = [&](int32_t origin, int32_t delta) {
                    return static_cast<int32_t>(
                        std::clamp<int64_t>(origin + delta * r, INT32_MIN + 1, INT32_MAX));
                };
                entries.push_back(
                    {{at(anchor->area().begin.x, step.x), at(anchor->area().begin.z, step.z)}, (d + 4) % 8});
            }
        }
    // The facing is part of the key, so a cell reached from two anchors stays once for each
    // different facing. Sorting also makes the list independent of the order of the anchors before
    // it is shuffled.
    const auto key = [](const entry_t& e) { return std::tie(e.cell.z, e.cell.x, e.facing); };
    std::sort(entries.begin(), entries.end(),
              [&](const entry_t& a, const entry_t& b) { return key(a) < key(b); });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [&](const entry_t& a, const entry_t& b) { return key(a) == key(b); }),
                  entries.end());

    std::vector<entry_t> kept;
    // Only the first kind is tested, as a filter for good starting points; every enemy gets its
    // own search below. If no cell passes, all the entries are kept so that the search still has
    // somewhere to start.
    for (const entry_t& e : entries)
        if (fits(system, *kinds.front(), e.cell, kinds.front()->kind())) kept.push_back(e);
    if (kept.empty()) kept = entries;

    Xorshift::xorshift_t<32>& cells_engine = logic::logic_engine(logic::run_engine::cell_shuffle);
    Xorshift::shuffle_targets(kept.begin(), kept.end(), cells_engine);
    // Doubles the list until there is a start for each kind: 5 entries for 12 kinds grow to 10,
    // then 20. The first 5 stay in front, so each is used once before any repeats. The list is
    // never empty here, which is what lets the loop end.
    while (kept.size() < kinds.size()) {
        std::vector<entry_t> more = kept;
        Xorshift::shuffle_targets(more.begin(), more.end(), cells_engine);
        kept.insert(kept.end(), more.begin(), more.end());
    }

    const int32_t base = record->read_i32(36);
    const int32_t floor_level =
        logic::logic_services().floor_level ? logic::logic_services().floor_level() : 0;
    // A positive base is the level itself; zero or less is an offset from the floor's level. Base
    // -2 on floor level 10 gives 8, a factor of 1.5 makes it 12, and the result is held between 1
    // and 99.
    const int64_t n = base > 0 ? base : static_cast<int64_t>(base) + floor_level;
    // An unset factor leaves the level as it is.
    const float factor = record->read_f32(52);
    const float scaled = std::isnan(factor) ? static_cast<float>(n) : static_cast<float>(n) * factor;
    const int32_t level = std::clamp(float_to_i32(round_half_even_f(scaled)), 1, 99);

    std::vector<std::shared_ptr<unit::unit_t>> units;
    for (size_t i = 0; i < kinds.size(); ++i) {
        // The ring cell is just the start of a search. An enemy with no placeable cell is dropped
        // without a retry, so fewer than the wanted number may appear.
        const auto cell = cell_near(system, *kinds[i], kept[i].cell, kept[i].facing);
        if (!cell) continue;
        if (auto made = spawn({kinds[i], *cell, kept[i].facing, 1, level, true, nullptr}))
            units.push_back(std::move(made));
    }
    // The ambushers are kept out of the current turn, unlike the units of the other three actions
    // here.
    announce(*this, units, false, kEntranceCall, true, nullptr, plain_line(kTextCalled));
    return true;
}

int32_t e_summon_usability(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record, int32_t) {
    const int32_t limit = record.read_i32(44);
    if (limit == kNoLimit) return 0;
    int32_t count = 0;
    if (user.system != nullptr)
        for (const auto& [id, u] : user.system->units)
            if (u && u->hostile_flags() != 0 && !u->is_inert() && unit::unit_is_alive(*u)) ++count;
    // The limit itself is still allowed: with a limit of 5, five living enemies answer 0 and six
    // answer 2. Any hostile flag counts here, not just bit 0x01.
    return count > limit ? 2 : 0;
}

// ---- the ring summon ----

std::vector<ring_cell_t> summon_ring(const stratum::both_edge_t& area, int32_t dir) {
    // Lists the cells bordering the area, from the one straight ahead round to those behind, by
    // sorting on the angle between each cell and the facing. The end edge being exclusive, a 1x1
    // area gives 8 cells and a 2x2 area 12. A direction outside 0 to 7 gives an empty ring.
    std::vector<ring_cell_t> ring;
    if (dir < 0 || dir > 7) return ring;
    const stratum::float2_t c = stratum::grid_area_center(area);
    // Angles are brought into range by whole turns, so that the two cells at equal
    // angles on either side of the facing stay exactly tied.
    const auto turn_into_circle = [](double a) {
        if (a < 0.0) a += kTwoPi;
        if (a >= kTwoPi) a -= kTwoPi;
        return a;
    };
    const double phi = turn_into_circle(dir * (kPi / 4.0));
    std::multimap<float, stratum::cell_t> keyed;
    for (int32_t y = area.begin.z - 1; y <= area.end.z; ++y)
        for (int32_t x = area.begin.x - 1; x <= area.end.x; ++x) {
            if (contains(area, {x, y})) continue;
            // The quarter turn aligns atan2 with the direction numbers: a cell of smaller z
            // straight above the centre has -pi/2 and becomes 0, the angle of direction 0, while
            // one of larger x becomes pi/2, that of direction 2.
            const double theta = turn_into_circle(
                std::atan2(y - static_cast<double>(c.z), x - static_cast<double>(c.x)) + kPi / 2.0);
            double delta = theta - phi;
            // Brings the difference into [-pi, pi). Facing direction 7, a cell at angle 0 differs
            // by -7pi/4, which becomes pi/4: one step to the side, not seven.
            if (delta < -kPi) delta += kTwoPi;
            if (delta >= kPi) delta -= kTwoPi;
            // The counter-clockwise one of a tied pair sorts first.
            const float magnitude = static_cast<float>(std::abs(delta));
            // Cells at +pi/4 and -pi/4 have the same magnitude; moving each key by one float step
            // in opposite directions fixes their order without disturbing the other cells.
            const float key = delta >= 0.0
                                  ? std::nextafter(magnitude, std::numeric_limits<float>::infinity())
                                  : std::nextafter(magnitude, -std::numeric_limits<float>::infinity());
            keyed.emplace(key, stratum::cell_t{x, y});
        }
    for (const auto& [key, cell] : keyed) ring.push_back({cell, stratum::angle_to_direction(key)});
    return ring;
}

// Decides in order: a forbidden or already used summon refuses, a set recall mark accepts at once,
// and otherwise the user's health sets a chance. At 30 of 100 the word at 56 applies, at 50 the
// word at 52, and at 70 there is no summon.
bool y_summon_wanted(unit::unit_t& user, const info::skillinf_t& record) {
    const data::dungeon_record_t& run = data::get_dungeon_section().get();
    if (summon_forbidden != 0 || ring_summon_runs(run) >= 1) return false;
    if (run.flag2) return true;
    // The floor of 1 keeps the division below defined for a user without maximum health.
    const double m = std::max(1.0, user.max_hp());
    const double r = user.hp_capped(m) / m;
    double chance = 0.0;
    if (r < 0.3333333333)
        chance = record.read_f32(56);
    else if (r < 0.6666666666)
        chance = record.read_f32(52);
    else
        return false;
    // Written as a negation so that an unset (NaN) chance also refuses. Chances of 0 or less and
    // of 1 or more are settled without a draw, leaving engine_d where it is.
    if (!(chance > 0.0)) return false;
    if (chance >= 1.0) return true;
    const auto ai = user.get_ai();
    return chance > Xorshift::canonical_double(ai->engine_d);
}

bool y_summon_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    if (!target_qualifies(subject, *target.unit)) return false;
    unit::unit_t& u = *user->unit;
    {
        // The run's summon is spent before anything below can fail, so even an attempt that finds
        // no kinds or no ring makes y_summon_wanted refuse from then on.
        data::dungeon_record_t& run = data::get_dungeon_section().modify();
        ++ring_summon_runs(run);
        run.flag2 = false;
    }

    const int32_t wanted = record->read_i32(32);
    const int32_t listed = record->read_i32(36);
    std::vector<const info::unitinf_t*> kinds;
    if (services().floor_enemy_kinds) {
        const std::vector<float> list = services().floor_enemy_kinds();
        const int32_t n = std::min({listed, kFloorKinds, static_cast<int32_t>(list.size())});
        for (int32_t i = 0; i < n; ++i)
            if (const info::unitinf_t* kind = find_unitinf(float_to_i32(list[static_cast<size_t>(i)])))
                kinds.push_back(kind);
    }
    // The lottery is a fallback for when the floor's list gives no known kind at all; a partly
    // usable list is not topped up.
    if (kinds.empty())
        for (int64_t i = 0; i < tries_for(wanted) && static_cast<int32_t>(kinds.size()) < wanted; ++i)
            if (const info::unitinf_t* kind = drawn_race()) kinds.push_back(kind);
    // Gives the shuffle below a starting order that follows the ids rather than the order in which
    // the kinds were found.
    std::stable_sort(kinds.begin(), kinds.end(), [](const info::unitinf_t* a, const info::unitinf_t* b) {
        return a->game_id() < b->game_id();
    });
    if (kinds.empty()) return false;

    // A user facing no direction has no front, and so no ring.
    const std::vector<ring_cell_t> ring = summon_ring(u.area(), u.dir());
    if (ring.empty()) return false;
    const stratum::float2_t c = u.center();

    const bool second_class = (u.hostile_flags() & 0x02) != 0;
    int32_t offset = 0;
    // The two tables lie next to each other, six 4-byte entries from 20 and six from 44. The entry
    // found for the floor's level is taken off the user's level, and flags 0x0C take off a
    // configured amount more: level 30 with 5 and 3 gives 22. The result never drops below 1.
    if (system != nullptr && system->difficulty != nullptr) {
        int32_t table[6];
        for (size_t i = 0; i < 6; ++i)
            table[i] = system->difficulty->read_i32(kLevelTableOffset[second_class ? 1 : 0] + 4 * i);
        const int32_t floor_level =
            logic::logic_services().floor_level ? logic::logic_services().floor_level() : 0;
        offset = packed_threshold_lookup(floor_level, table);
    }
    int64_t level = static_cast<int64_t>(u.level()) - offset;
    if ((u.hostile_flags() & 0x0C) != 0) level -= config_table_get_int(kStrengthenedLevelConfig, 0);
    const int32_t l = static_cast<int32_t>(std::clamp<int64_t>(level, 1, INT32_MAX));

    std::vector<const info::conditioninf_t*> conditions;
    for (const int32_t id : {record->read_i32(44), record->read_i32(48)})
        if (id != 0 && id != kUnset)
            if (const info::conditioninf_t* condition = logic::condition_record(id))
                conditions.push_back(condition);
    const int32_t turns = record->read_i32(40);

    Xorshift::xorshift_t<64> copy = take_copy(u.get_ai()->engine_c);
    // Kinds are dealt from a shuffled bag that is refilled only when empty, so each appears once
    // before any repeats. With 3 kinds and 7 wanted the bag is refilled twice, and one kind
    // appears three times.
    std::vector<const info::unitinf_t*> bag = kinds;
    Xorshift::shuffle_targets(bag.begin(), bag.end(), copy);
    std::vector<ring_cell_t> cells = ring;
    std::vector<std::shared_ptr<unit::unit_t>> units;
    for (int32_t i = 0; i < wanted; ++i) {
        if (bag.empty()) {
            bag = kinds;
            Xorshift::shuffle_targets(bag.begin(), bag.end(), copy);
        }
        // A user of one cell has 8 places, so a ninth enemy starts again from the front cell and
        // relies on the search to find it a free cell nearby.
        if (cells.empty()) cells = ring;
        const info::unitinf_t* kind = bag.back();
        bag.pop_back();
        const ring_cell_t place = cells.front();
        const int32_t hint = (place.relative_dir + u.dir()) % 8;
        if (const auto cell = cell_near(system, *kind, place.cell, hint)) {
            // Taken from the cell actually found, not from the ring cell, so the enemy faces away
            // from the user even when the search moved it.
            const int32_t facing = stratum::angle_to_direction(
                stratum::vector2_angle(static_cast<float>(cell->x) - c.x, static_cast<float>(cell->z) - c.z));
            if (auto made = spawn({kind, *cell, facing, 1, l, true, nullptr})) {
                // Granted before the presentation, which reads the unit's condition ids into its
                // actor; later grants would be missing there.
                for (const info::conditioninf_t* condition : conditions)
                    logic::grant_condition(*made, *condition, 0, turns, 0, made.get());
                if (order != nullptr) subject_of(*made).hit_level = 2;
                units.push_back(std::move(made));
            }
        }
        // The place is used up even when no cell was found or the spawn failed, so one blocked
        // spot cannot hold up the rest.
        cells.erase(cells.begin());
    }
    announce(*this, units, true, kEntranceRing, true, nullptr, plain_line(kTextCalled));
    return true;
}

int32_t y_summon_usability(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record, int32_t) {
    // Asking may draw from the user's engine_d, so a second call can answer differently; the
    // answer should be obtained once and kept.
    return y_summon_wanted(user, record) ? 0 : 2;
}

// ---- the crowd summon ----

bool z_summon_wanted(unit::unit_t& user, const info::skillinf_t& record) {
    const int32_t n = count_ordinary_enemies(user.system);
    if (n <= 0) return true;
    const int32_t from = record.read_i32(40);
    if (n > from) return false;
    const double t = from == 0 ? 1.0 : (static_cast<double>(n) - from) / (0.0 - from);
    const float at_from = record.read_f32(52);
    // The chance runs in a straight line from the word at 52, when the count equals the threshold,
    // to the word at 56 as the count nears none. With threshold 4, chances 0.2 and 1.0 and 3
    // enemies, t is 0.25 and the chance 0.4.
    const float at_none = record.read_f32(56);
    const double chance =
        at_from == at_none ? at_from : at_from + (static_cast<double>(at_none) - at_from) * t;
    if (chance >= 1.0) return true;
    if (!(chance > 0.0)) return false;
    return chance > Xorshift::canonical_double(user.get_ai()->engine_d);
}

bool z_summon_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    if (!target_qualifies(subject, t)) return false;
    // The record gives a cap on ordinary enemies, not a number to make: with a cap of 20 and 15
    // present there is room for 5.
    const int64_t room = static_cast<int64_t>(record->read_i32(36)) - count_ordinary_enemies(system);
    if (room <= 0) return false;
    const info::unitinf_t* kind = find_unitinf(record->read_i32(32));
    if (kind == nullptr) return false;
    const int32_t level = t.level();

    // Cells near the party, and near second-class enemies away from the party.
    std::vector<stratum::cell_t> near_party, near_second;
    if (system != nullptr)
        for (const auto& [id, u] : system->units) {
            if (!u || !unit::unit_is_alive(*u) || u->is_inert()) continue;
            if (u->party_flags() != 0) append_rect_cells(near_party, widened(u->area(), 3));
            if ((u->hostile_flags() & 0x02) != 0) append_rect_cells(near_second, widened(u->area(), 3));
        }
    sort_unique_cells(near_party);
    sort_unique_cells(near_second);
    // Needs near_party still sorted, so this must stay ahead of the shuffles. Dropping the shared
    // cells also keeps any cell from being in the joined list twice.
    std::erase_if(near_second, [&](stratum::cell_t cell) {
        return std::binary_search(near_party.begin(), near_party.end(), cell, row_then_column);
    });
    unit::unit_t& u = *user->unit;
    Xorshift::xorshift_t<64> copy = take_copy(u.get_ai()->engine_c);
    Xorshift::shuffle_targets(near_party.begin(), near_party.end(), copy);
    Xorshift::shuffle_targets(near_second.begin(), near_second.end(), copy);
    // Cells are taken from the back, so those near the party are used first and those near
    // second-class enemies only once the former run out.
    std::vector<stratum::cell_t> cells = near_second;
    cells.insert(cells.end(), near_party.begin(), near_party.end());

    // No more facings than could ever be used when the room is huge.
    const int64_t facings =
        std::min<int64_t>(room, std::max<int64_t>(65536, static_cast<int64_t>(cells.size())));
    std::vector<int32_t> dirs;
    // Whole sets of eight keep the facings evenly spread: room for 10 gives 16 entries, two of
    // each direction, which are then shuffled.
    while (static_cast<int64_t>(dirs.size()) < facings)
        for (int32_t d = 0; d < 8; ++d) dirs.push_back(d);
    Xorshift::shuffle_targets(dirs.begin(), dirs.end(), copy);

    std::vector<std::shared_ptr<unit::unit_t>> units;
    int64_t made = 0;
    while (made < room && !cells.empty()) {
        const stratum::cell_t cell = cells.back();
        cells.pop_back();
        // A cell that does not fit is used up but costs neither room nor a facing. The loop ends
        // when the room is filled or the cells run out, and placing none still counts as carried
        // out.
        if (!fits(system, *kind, cell, 1)) continue;
        const int32_t facing = dirs.empty() ? u.dir() : dirs.back();
        if (auto unit = spawn({kind, cell, facing, 1, level, true, nullptr})) {
            if (order != nullptr) subject_of(*unit).hit_level = 2;
            units.push_back(std::move(unit));
            if (!dirs.empty()) dirs.pop_back();
            ++made;
        }
    }
    announce(*this, units, true, kEntranceCrowd, true, nullptr, plain_line(kTextCalled));
    return true;
}

int32_t z_summon_usability(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record, int32_t) {
    return z_summon_wanted(user, record) ? 0 : 2;
}

// ---- the bomb throw ----

bool take_bomb_action_t::before_compute(const logic::target_list_t&) {
    const int32_t kind_id = record->read_i32(32);
    const info::unitinf_t* kind = find_unitinf(kind_id);
    if (kind == nullptr) return true;
    unit::unit_t& thrower = *user->unit;
    Xorshift::xorshift_t<32>& stored = logic::logic_engine(logic::run_engine::cell_shuffle);
    // The copy serves every draw of the throw while the shared engine moves one step, as take_copy
    // does for the AI engine.
    Xorshift::xorshift_t<32> copy = stored;
    stored();

    using group_map_t = std::map<int32_t, std::vector<stratum::cell_t>>;
    group_map_t groups;
    const int32_t radius = record->read_i32(48);
    const int32_t width = system != nullptr && system->floor != nullptr ? system->floor->width : 0;
    if (width > 0 && services().room_cells)
        for (const int32_t index : services().room_cells()) {
            if (index < 0) continue;
            const stratum::cell_t cell{index % width, index / width};
            // Groups cells by distance, with everything inside the radius counted as the radius.
            // With radius 3, distances 1, 2 and 3 share group 3 and distance 4 has its own. The
            // map's ascending keys then make nearer groups run out before farther ones are tried.
            groups[std::max(stratum::corner_distance(cell, thrower.area()), radius)].push_back(cell);
        }
    // remove_rect and the searches need sorted cells; the erasures below all keep that order.
    for (auto& [key, cells] : groups) std::sort(cells.begin(), cells.end(), row_then_column);

    const auto remove_rect = [](std::vector<stratum::cell_t>& cells, const stratum::both_edge_t& r) {
        for (int32_t y = r.begin.z; y < r.end.z; ++y)
            for (int32_t x = r.begin.x; x < r.end.x; ++x) {
                const auto [lo, hi] =
                    std::equal_range(cells.begin(), cells.end(), stratum::cell_t{x, y}, row_then_column);
                cells.erase(lo, hi);
            }
    };
    std::vector<stratum::cell_t> excluded;
    if (system != nullptr)
        for (const auto& [id, u] : system->units) {
            if (!u || !unit::unit_is_alive(*u)) continue;
            for (auto& [key, cells] : groups) remove_rect(cells, u->area());
            // An inert unit is given a margin of one cell, any other living unit just its own
            // area. This list only steers the picks, whereas remove_rect takes occupied cells out
            // for good.
            append_rect_cells(excluded, u->is_inert() ? widened(u->area(), 1) : u->area());
        }
    sort_unique_cells(excluded);

    // Both ends can be drawn: 2 and 5 give 2 to 5 bombs. When the first is not below the second,
    // the second is used as it is, and at least one bomb is always attempted.
    const int32_t lo = record->read_i32(36), hi = record->read_i32(40);
    int64_t count = hi;
    if (lo < hi)
        count = lo + static_cast<int64_t>(Xorshift::uniform_int<uint32_t>(
                         copy, 0, static_cast<uint32_t>(static_cast<int64_t>(hi) - lo)));
    count = std::max<int64_t>(count, 1);

    auto group_token = std::make_shared<int32_t>(0);
    std::vector<std::shared_ptr<unit::unit_t>> units;
    const auto any_left = [&] {
        return std::any_of(groups.begin(), groups.end(), [](const auto& g) { return !g.second.empty(); });
    };
    for (int64_t attempt = 0; attempt < count && any_left(); ++attempt) {
        bool done = false;
        for (auto& [key, cells] : groups) {
            while (!done && !cells.empty()) {
                // Cells beside living units are avoided for up to eight picks.
                size_t at = 0;
                // A preference, not a rule: if all eight picks land on excluded cells, the eighth
                // is used anyway, so a crowded room still gets its bombs.
                for (int32_t tries = 0; tries < 8; ++tries) {
                    at = Xorshift::uniform_int<uint32_t>(copy, 0, static_cast<uint32_t>(cells.size() - 1));
                    if (!std::binary_search(excluded.begin(), excluded.end(), cells[at], row_then_column))
                        break;
                }
                const stratum::cell_t picked = cells[at];
                const auto found = cell_near(system, *kind, picked, 4);
                // Erased whether or not a place was found, so the inner loop always shrinks the
                // group and comes to an end.
                cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(at));
                if (!found) continue;
                done = true;
                auto bomb_token = std::make_shared<int32_t>(0);
                auto made = spawn({kind, *found, 4, 0, INT_MIN, false, bomb_token});
                // The attempt is already marked done, so a failed spawn costs one of the count
                // instead of trying another cell.
                if (!made) break;
                if (order != nullptr) {
                    // All the bombs of one use share a single scatter sub-order. The first one
                    // creates it with the thrower's centre; later ones find it in the order and
                    // add their entry.
                    act::scatter_items_so* thrown = nullptr;
                    for (auto& so : order->suborders)
                        if (auto* s = dynamic_cast<act::scatter_items_so*>(so.get())) thrown = s;
                    if (thrown == nullptr) {
                        thrown = &order->add<act::scatter_items_so>();
                        const stratum::float2_t centre = thrower.center();
                        thrown->centre_x = centre.x;
                        thrown->centre_y = centre.z;
                    }
                    // The entry keeps its own bomb hidden until it lands; the group's
                    // token is held by the actors.
                    act::knocked_item_t entry;
                    entry.object_id = made->id;
                    entry.token = bomb_token;
                    entry.handle = group_token;
                    entry.cell_x = found->x;
                    entry.cell_y = found->z;
                    entry.kind = 0;
                    thrown->entries.push_back(std::move(entry));
                }
                std::erase_if(cells, [&](stratum::cell_t c) { return contains(made->area(), c); });
                // Gives the new bomb the same one-cell margin, so later picks prefer to keep apart
                // from it; the list must be sorted again before the next search.
                append_rect_cells(excluded, widened(made->area(), 1));
                sort_unique_cells(excluded);
                units.push_back(std::move(made));
            }
            if (done) break;
        }
    }

    std::string text;
    // Without the message the text stays empty, and the bombs are presented with no log line.
    if (auto message = logic::plain_text(kTextBombs)) {
        unit::append_unit_name(*message, thrower);
        message->fill_text(kMessageStr, logic::group1_name(kind_id), nullptr);
        text = logic::narrow_text(*message);
    }
    announce(*this, units, true, kEntranceBomb, false, group_token, std::move(text));
    return true;
}

int32_t take_bomb_usability(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record, int32_t) {
    int32_t n = 0;
    if (user.system != nullptr)
        for (const auto& [id, u] : user.system->units)
            if (u && u->hostile_flags() != 0 && u->is_inert() && unit::unit_is_alive(*u)) ++n;
    // Counts living inert hostile units. With a limit of 3, three of them still allow a throw and
    // four answer 2.
    return n > record.read_i32(44) ? 2 : 0;
}

// Each type code needs both its maker and its predicate under the same number: the usability
// screening turns down a code whose predicate is not found.
void install_call_variants() {
    logic::install_action_maker(41, make_action<e_summon_action_t>);
    logic::install_action_maker(45, make_action<take_bomb_action_t>);
    logic::install_action_maker(73, make_action<y_summon_action_t>);
    logic::install_action_maker(77, make_action<z_summon_action_t>);
    logic::install_action_predicate(41, e_summon_usability);
    logic::install_action_predicate(45, take_bomb_usability);
    logic::install_action_predicate(73, y_summon_usability);
    logic::install_action_predicate(77, z_summon_usability);
}

}  // namespace quenlow::battle::actions
