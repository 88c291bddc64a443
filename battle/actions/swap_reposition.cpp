/*
 * Trades the places of two neighbouring units and arranges companions around the player, as two
 * actions registered at the bottom. For the swap, swap_allowed and swap_plan serve both the
 * usability predicate and compute, so both follow the same rules. The repositioning is split in
 * three: before_compute has plan_formation move the real units about in search of cells, note the
 * result in `planned` and put them back; compute applies that plan target by target; after_compute
 * marks the companions' logs and the dungeon section.
 */
#include "battle/actions/swap_reposition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <tuple>
#include <vector>

#include "battle/actions/action_services.h"
#include "battle/actions/call_variant_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/actions/combine.h"
#include "battle/actions/walk_dash.h"
#include "battle/base/catalogue_records.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/unit_outcome.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/rogue_map.h"
#include "battle/unit/unit.h"
#include "data/record_types.h"
#include "data/run_state.h"
#include "olib/float_utils.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kWholeFloorEffect = 0x220000f0;
constexpr int32_t kSpiralTries = 99;
constexpr int32_t kRingRadii = 7;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Cells between two rectangles on the farther axis; 0 when they overlap.
int32_t rect_gap(const stratum::both_edge_t& a, const stratum::both_edge_t& b) {
    // Areas are half-open, so end - 1 is the last cell covered. Touching rectangles therefore give
    // 1, not 0: columns [4,5) and [5,7) give 5 - 4 = 1, and one free column between them gives 2.
    const int32_t dx = std::max({0, b.begin.x - (a.end.x - 1), a.begin.x - (b.end.x - 1)});
    const int32_t dz = std::max({0, b.begin.z - (a.end.z - 1), a.begin.z - (b.end.z - 1)});
    return std::max(dx, dz);
}

int32_t data_volume(const unit::unit_t& u) {
    return u.data() != nullptr ? u.data()->read_i32(16) : u.size;
}

bool rect_fits(const system_t* system, stratum::cell_t cell, const unit::unit_t& u) {
    const auto& test = action_services().can_place_rect;
    // Without an installed service nothing fits, which makes the swap unusable rather than
    // unchecked.
    return test && test(system, cell, u.race_id(), u.size);
}

// One axis of the plan: the user's and the other unit's new first column (or row).
std::pair<int32_t, int32_t> swap_axis(int32_t a0, int32_t b0, int32_t b1) {
    // Against a single cell this is a plain trade. Against a wider unit the user lands on its far
    // edge and the other unit shifts by one towards the user's old place: user 4 and other [5,7)
    // give 6 and 4, so the other then covers 4 and 5, while user 7 gives 5 and 6.
    if (b1 - b0 == 1) return {b0, a0};
    if (a0 < b0) return {b1 - 1, a0};
    if (a0 > b1 - 1) return {b0, b0 + 1};
    // A user already within the span keeps this coordinate and so does the other unit; the other
    // axis does the moving. A user at (5,4) beside a 2x2 unit at (5,5) ends at (5,6), the other at
    // (5,4).
    return {a0, b0};
}

}  // namespace

// ---- swap ----

bool swap_allowed(const unit::unit_t& a, const unit::unit_t& b) {
    if (&a == &b || b.is_inert()) return false;
    if (is_carrying(a) || is_carrying(b)) return false;
    // A gap of 1 means touching, corners included; overlapping units (0) pass as well.
    return rect_gap(a.area(), b.area()) <= 1 && data_volume(a) == 1;
}

swap_plan_t swap_plan(unit::unit_t& a, unit::unit_t& b) {
    swap_plan_t plan;
    // Both axes must be worked out before the units are taken away below, since they read the
    // present areas.
    const auto [ax, bx] = swap_axis(a.area().begin.x, b.area().begin.x, b.area().end.x);
    const auto [az, bz] = swap_axis(a.area().begin.z, b.area().begin.z, b.area().end.z);
    plan.user_cell = {ax, az};
    plan.other_cell = {bx, bz};
    // Both leave the floor for the test so that neither blocks the other.
    const stratum::both_edge_t a_area = a.area(), b_area = b.area();
    a.place_at({-100, -100});
    b.place_at({-100, -100});
    plan.fits = rect_fits(a.system, plan.user_cell, a) && rect_fits(b.system, plan.other_cell, b);
    a.set_area(a_area);
    b.set_area(b_area);
    return plan;
}

int32_t swap_usable(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&, int32_t) {
    return swap_allowed(user, candidate) && swap_plan(user, candidate).fits ? 0 : 2;
}

bool swap_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    unit::unit_t& a = *user->unit;
    unit::unit_t& b = *target.unit;
    // The rule and the plan are checked again here instead of relying on swap_usable having run.
    // Up to the fits test a false return leaves both units where they were.
    if (!swap_allowed(a, b) || target.evaded != 0) return false;
    const swap_plan_t plan = swap_plan(a, b);
    if (!plan.fits) return false;

    // The direction is taken from the centres before anything moves, because afterwards the vector
    // would point the other way. A negative result from vector_to_dir8, or a nonzero parameter at
    // 32, keeps the user's present facing.
    int32_t d = a.dir();
    if (record->read_i32(32) == 0) {
        const stratum::float2_t from = a.center(), to = b.center();
        const int32_t toward = stratum::vector_to_dir8(to.x - from.x, to.z - from.z);
        if (toward >= 0) d = toward;
    }
    // The cell stays the same when the user lies inside the other unit's span on both axes; it
    // then gets no turn, dash or carry update either.
    if (!(plan.user_cell == a.area().begin)) {
        a.place_at(plan.user_cell);
        a.set_dir(d);
        // The move itself does not depend on the order; without one it is merely not recorded.
        if (order != nullptr) {
            order->user.direction = d;
            order->user_dir_changed = 1;
            order->user.area_after = a.area();
            if (record->read_i32(36) != 0) {
                auto& dash = order->add<act::dash_actor_t>();
                dash.unit_id = a.id;
                dash.dir = d;
                dash.cell = plan.user_cell;
                dash.flag = static_cast<uint8_t>(a.flags() & unit::kTypePlayer);
                dash.second_id = a.id;
            }
        }
        logic::move_map_t moves;
        logic::carry_update(order, moves, a);
    }
    if (!(plan.other_cell == b.area().begin)) {
        // A carried unit is let go.
        if (auto holder = b.held_by()) {
            // The hold ends before the unit is set down elsewhere. The holder's passive ids from
            // before and after the removal go into the order, and nothing is reported when the
            // removal changed nothing.
            const unit::passive_change_t change = holder->remove_passive(kHoldCondition);
            if (change.changed && order != nullptr)
                logic::apply_unit_outcome_to_orders(*order, *holder, change.ids_before,
                                                    holder->passive_id_list(), {});
        }
        b.place_at(plan.other_cell);
        // Half a turn from the user's direction: with d = 6 the other unit faces (6 + 4) % 8 = 2.
        b.set_dir((d + 4) % 8);
        subject.facing = b.dir();
        subject.area_after = b.area();
    }
    return true;
}

// ---- companion repositioning ----

namespace {

// One companion during planning. `dir` and `cell` keep where it stood, so that it can be put back.
// `fixed` marks one with hug or held_in set: it is not lifted, yet still uses up its slot in a
// formation. `pending` means lifted and not set down again, `placed` that the plan has a cell for
// it. One that finds no cell stays pending and gets no plan entry.
struct entry_t {
    std::shared_ptr<unit::unit_t> unit;
    int32_t dir = 0;
    stratum::cell_t cell{};
    bool pending = false;
    bool fixed = false;
    bool placed = false;
};

// Search helpers around the player's cell and facing, both copied at construction. Without a floor
// the width and height stay 0, so free() refuses every cell and no search succeeds.
class planner_t {
public:
    planner_t(system_t& system, const unit::unit_t& player) : system_(system) {
        if (system.floor != nullptr) {
            width_ = system.floor->width;
            height_ = system.floor->height;
        }
        p_ = player.area().begin;
        dir_ = player.dir();
    }

    bool free(stratum::cell_t c) const {
        if (c.x < 0 || c.z < 0 || c.x >= width_ || c.z >= height_) return false;
        const stratum::floor_t* floor = system_.floor;
        if (floor == nullptr || floor->rogue == nullptr) return false;
        const ROGUE::cell_t* cell = floor->rogue->cell_at(c.x, c.z);
        if (cell == nullptr || cell->floor == 0) return false;
        // This reads the units' live areas, the player's included: a companion lifted by take_off
        // stops blocking at once, and one set down by place blocks from then on. The order of
        // lifting and placing therefore decides the outcome.
        for (const auto& [id, u] : system_.units)
            if (u && contains(u->area(), c)) return false;
        return true;
    }
    static void place(entry_t& e, stratum::cell_t c, int32_t dir) {
        e.unit->place_at(c);
        e.unit->set_dir(dir);
        e.pending = false;
        e.placed = true;
    }
    static void take_off(entry_t& e) {
        e.unit->place_at({stratum::kUnsetCoord, stratum::kUnsetCoord});
        e.pending = true;
    }
    stratum::cell_t spiral(stratum::cell_t centre, int32_t n, int32_t dir) const {
        const auto& s = call_variant_services().spiral_cell;
        return s ? s(centre, n, dir) : stratum::cell_t{stratum::kUnsetCoord, stratum::kUnsetCoord};
    }
    bool place_on_spiral(entry_t& e, stratum::cell_t centre, int32_t spiral_dir, int32_t facing) const {
        // The first free cell on the spiral wins, starting at index 1. On failure the entry is
        // left as it was, so the caller can try another search.
        for (int32_t i = 1; i <= kSpiralTries; ++i) {
            const stratum::cell_t c = spiral(centre, i, spiral_dir);
            if (free(c)) {
                place(e, c, facing);
                return true;
            }
        }
        return false;
    }
    // The free cell of the nearest ring around the centre closest to the reference
    // (Manhattan; the first in row order on a tie).
    bool ring_place(entry_t& e, stratum::cell_t reference, stratum::cell_t centre) const {
        // A nearer ring beats a better cell farther out; the next radius is tried when this one
        // has no free cell. With centre (5,5) and reference (5,8), a free (5,6) at distance 2 wins
        // over (4,6) at 3. The loops cover the whole square and the Chebyshev test keeps its
        // border, so the centre itself is no candidate.
        for (int32_t r = 1; r <= kRingRadii; ++r) {
            std::optional<stratum::cell_t> best;
            int64_t best_distance = 0;
            for (int32_t y = centre.z - r; y <= centre.z + r; ++y)
                for (int32_t x = centre.x - r; x <= centre.x + r; ++x) {
                    const stratum::cell_t c{x, y};
                    if (stratum::chebyshev_distance(c, centre) != r || !free(c)) continue;
                    const int64_t m = std::abs(static_cast<int64_t>(c.x) - reference.x) +
                                      std::abs(static_cast<int64_t>(c.z) - reference.z);
                    if (!best || m < best_distance) {
                        best = c;
                        best_distance = m;
                    }
                }
            if (best) {
                place(e, *best, dir_);
                return true;
            }
        }
        return false;
    }
    // Counts row by row: on a floor 10 wide, (3,2) is 23, and cell_of turns it back into 23 % 10 =
    // 3 and 23 / 10 = 2, provided the width is still the same. The -1 for a cell outside survives
    // the unsigned storage in the memory and comes back as no cell.
    int32_t cell_number(stratum::cell_t c) const {
        if (c.x < 0 || c.z < 0 || c.x >= width_ || c.z >= height_) return -1;
        return c.z * width_ + c.x;
    }
    // A remembered cell number back to a cell: none outside the grid, below 0
    // included (the number comes from a save).
    std::optional<stratum::cell_t> cell_of(int32_t n) const {
        if (width_ <= 0 || n < 0 || static_cast<int64_t>(n) >= static_cast<int64_t>(width_) * height_)
            return std::nullopt;
        return stratum::cell_t{n % width_, n / width_};
    }
    // Gives 0 for a cell straight behind the player and 4 for one straight ahead: with facing 2, a
    // cell in direction 6 gives 6 - 2 - 4 = 0, and one in direction 2 gives -4, wrapped to 4.
    int32_t back_direction(stratum::cell_t c) const {
        const int32_t v =
            stratum::vector_to_dir8(static_cast<float>(c.x - p_.x), static_cast<float>(c.z - p_.z));
        return wrap_into_range(v - dir_ - 4, 0, 8);
    }
    // The player's facing angle, and a cell's angle seen from the player (NaN for
    // the player's own cell).
    float facing_angle() const {
        const stratum::cell_t f = stratum::direction_offset(dir_);
        return stratum::vector2_angle(static_cast<float>(f.x), static_cast<float>(f.z));
    }
    float angle_of(stratum::cell_t c) const {
        return stratum::vector2_angle(static_cast<float>(c.x - p_.x), static_cast<float>(c.z - p_.z));
    }
    // x - y brought into [-pi, pi): x is lifted by a turn when below y first.
    static float wrapped_difference(float x, float y) {
        // Keeps angles on both sides of the seam close together: x = -3 and y = 3 become 3.28 - 3
        // = 0.28 instead of -6. Adding pi before the wrap and taking it off afterwards centres the
        // range on 0.
        if (x < y) x += kTwoPi;
        return period_wrap_t{kTwoPi}.wrap_to_period(x - y + kPi) - kPi;
    }
    bool ring_angle_less(stratum::cell_t a, stratum::cell_t b) const {
        // Distance has to come first: the player's own cell is the one cell at distance 0, so its
        // NaN angle is not compared with a real one. Within a ring the turn away from the facing
        // counts in steps of 15 degrees, so 44 and 46 degrees, both 3 steps, are equal at that
        // stage.
        const int32_t da = stratum::chebyshev_distance(a, p_), db = stratum::chebyshev_distance(b, p_);
        if (da != db) return da < db;
        const float phi = facing_angle();
        const float ta = angle_of(a), tb = angle_of(b);
        const double step = std::numbers::pi / 12.0;
        const double ka = round_half_even(std::abs(wrapped_difference(ta, phi)) / step);
        const double kb = round_half_even(std::abs(wrapped_difference(tb, phi)) / step);
        if (ka != kb) return ka < kb;
        return wrapped_difference(ta, tb) < 0.0f;
    }

    system_t& system_;
    stratum::cell_t p_{};
    int32_t dir_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// The order of the cells across the player's facing.
std::pair<int32_t, int32_t> lateral_key(stratum::cell_t c, int32_t dir) {
    // Opposite facings give negated keys, so the order turns with the player: for 0 x rises, for 4
    // it falls. Straight facings compare one coordinate, diagonal ones settle equal first values
    // with the second. An unknown direction makes the cells equal.
    switch (dir) {
        case 0:
            return {c.x, 0};
        case 1:
            return {c.x, c.z};
        case 2:
            return {c.z, 0};
        case 3:
            return {c.z, -c.x};
        case 4:
            return {-c.x, 0};
        case 5:
            return {-c.x, -c.z};
        case 6:
            return {-c.z, 0};
        case 7:
            return {-c.z, c.x};
        default:
            return {0, 0};
    }
}

// The steering weights of the eight neighbour offsets, growing with the turn away
// from the facing.
const std::array<double, 8>& steering_weights() {
    static const std::array<double, 8> w = [] {
        std::array<double, 8> out{};
        for (int32_t k = 0; k < 8; ++k) {
            // The integer division gives 0, 1, 1, 2, 2, 3, 3, 4 eighths of a turn, matching the
            // order of kTurns in plan_formation; the two tables must change together. Squared, the
            // weights come to 0, 0.25625, 1.025, 2.30625 and 4.1.
            const double v = ((k + 1) / 2) * 0.25 * std::sqrt(4.1);
            out[static_cast<size_t>(k)] = v * v;
        }
        return out;
    }();
    return w;
}

}  // namespace

// Adds to `planned` without clearing it. Both false returns happen before a unit is lifted, so
// there is nothing to restore. The call is not free of effects although the units return: it may
// store the formation memory in the dungeon section.
bool plan_formation(formation_plan_t& planned, unit::unit_t& player, const info::skillinf_t& record) {
    if (player.system == nullptr) return false;
    system_t& system = *player.system;
    planner_t plan(system, player);

    std::vector<entry_t> entries;
    for (const auto& [id, u] : system.units) {
        // The sort by cockpit further down dereferences this same cast without a test, so units
        // that fail it must not get into the entries.
        if (!u || dynamic_cast<unit::valet_unit_t*>(u.get()) == nullptr) continue;
        if ((u->flags() & unit::kTypeValet) == 0 || !unit::unit_is_alive(*u)) continue;
        entry_t e;
        e.unit = u;
        e.dir = u->dir();
        e.cell = u->area().begin;
        e.fixed = u->hug != nullptr || !u->held_in.expired();
        entries.push_back(std::move(e));
    }
    const data::keyed_pair_map_t& memory = data::get_dungeon_section().get().key_map;
    size_t considered = entries.size();

    if (record.read_i32(32) == kReturnToFormation) {
        // The movable companions are lifted together, so that none blocks another's remembered
        // cell. The passes then go from best to worst, each finished before the next: the
        // remembered cell, a spiral around it, a spiral around the player. Joining the first two
        // would let a companion on its spiral take the cell another one remembers.
        for (entry_t& e : entries)
            if (!e.fixed) planner_t::take_off(e);
        const auto remembered = [&](const entry_t& e) -> std::optional<std::pair<stratum::cell_t, int32_t>> {
            const auto it = memory.find(e.unit->data_id());
            if (it == memory.end()) return std::nullopt;
            const auto cell = plan.cell_of(static_cast<int32_t>(it->second.first));
            if (!cell) return std::nullopt;
            return std::pair{*cell, it->second.second};
        };
        for (entry_t& e : entries)
            if (e.pending)
                if (const auto r = remembered(e); r && plan.free(r->first))
                    planner_t::place(e, r->first, r->second);
        for (entry_t& e : entries)
            if (e.pending)
                if (const auto r = remembered(e)) plan.place_on_spiral(e, r->first, r->second, r->second);
        // This also catches companions with no usable memory, so with an empty memory they gather
        // around the player.
        for (entry_t& e : entries)
            if (e.pending) plan.place_on_spiral(e, plan.p_, plan.dir_, plan.dir_);
    } else {
        // The range service is asked with a copy whose fields at 16 and 12 are replaced, the
        // latter by the parameter at 32; the skill's own record must stay unchanged.
        info::skillinf_t reach = record;
        reach.write_i32(16, kWholeFloorEffect);
        reach.write_i32(12, record.read_i32(32));
        const auto& range = call_variant_services().item_range_cells;
        std::vector<stratum::cell_t> cells =
            range ? range(reach, player, player.dir()) : std::vector<stratum::cell_t>{};
        if (cells.empty()) return false;

        // This order decides who gets a cell when there are too few. Seen as unsigned, a cockpit
        // value of -1 would come last among companions with the same flag.
        std::stable_sort(entries.begin(), entries.end(), [](const entry_t& a, const entry_t& b) {
            const auto key = [](const unit::unit_t& u) {
                const auto* valet = dynamic_cast<const unit::valet_unit_t*>(&u);
                return companion_key_t{valet->cockpit_flag, static_cast<uint32_t>(valet->cockpit)};
            };
            return key(*a.unit) < key(*b.unit);
        });

        // Taken while the units still stand in their old places, and only when nothing is
        // remembered, so a second repositioning does not replace the original places with arranged
        // ones.
        data::keyed_pair_map_t snapshot;
        if (memory.empty())
            for (const auto& [id, u] : system.units)
                if (u)
                    snapshot.emplace(
                        u->data_id(),
                        std::pair{static_cast<uint32_t>(plan.cell_number(u->area().begin)), u->dir()});

        // Without steering the cells are the destinations. With steering they give the number of
        // places and a centre for the last spiral, while the line itself is built step by step
        // from the player.
        const bool steering = record.read_i32(36) != 0;
        if (!steering)
            std::sort(cells.begin(), cells.end(), [&](stratum::cell_t a, stratum::cell_t b) {
                return lateral_key(a, plan.dir_) < lateral_key(b, plan.dir_);
            });
        else
            std::stable_sort(cells.begin(), cells.end(), [&](stratum::cell_t a, stratum::cell_t b) {
                return plan.ring_angle_less(a, b);
            });

        // With three cells and five companions, the first three are arranged and the other two
        // stay where they are, still blocking their cells.
        considered = std::min(cells.size(), entries.size());
        cells.resize(considered);
        for (size_t i = 0; i < considered; ++i)
            if (!entries[i].fixed) planner_t::take_off(entries[i]);

        if (!steering) {
            // The lateral order chose which cells survived the cut; this second sort decides which
            // companion gets which, beginning behind the player. Being stable, it keeps the
            // lateral order among cells in the same direction.
            std::stable_sort(cells.begin(), cells.end(), [&](stratum::cell_t a, stratum::cell_t b) {
                return plan.back_direction(a) < plan.back_direction(b);
            });
            bool any_pending = false;
            std::vector<size_t> retries;
            for (size_t i = 0; i < considered; ++i) {
                if (!entries[i].pending) continue;
                any_pending = true;
                if (plan.free(cells[i]))
                    planner_t::place(entries[i], cells[i], plan.dir_);
                else
                    retries.push_back(i);
            }
            // A taken cell: the free neighbour nearest the player, looked for on
            // alternating sides.
            int32_t sign = 1;
            for (const size_t i : retries) {
                if (!entries[i].pending) continue;
                std::optional<stratum::cell_t> best;
                int32_t best_distance = 0;
                // Distance decides, and the strict comparison lets the earlier direction win a
                // tie, so `sign` matters for ties alone: at -1, turn 6 becomes 2 and turn 2
                // becomes 6. It flips after a successful placement.
                for (const int32_t k : {0, 6, 2, 5, 3, 7, 1, 4}) {
                    const int32_t d = wrap_into_range(plan.dir_ + sign * k, 0, 8);
                    const stratum::cell_t step = stratum::direction_offset(d);
                    const stratum::cell_t c{cells[i].x + step.x, cells[i].z + step.z};
                    if (!plan.free(c)) continue;
                    const int32_t m = stratum::chebyshev_distance(c, plan.p_);
                    if (!best || m < best_distance) {
                        best = c;
                        best_distance = m;
                    }
                }
                if (best) {
                    planner_t::place(entries[i], *best, plan.dir_);
                    sign = -sign;
                }
            }
            if (any_pending) {
                stratum::cell_t prev = plan.p_;
                for (size_t i = 0; i < considered; ++i) {
                    entry_t& e = entries[i];
                    // Three searches, each run when the one before found nothing: around the
                    // previous companion's cell near the player, around the wanted cell near the
                    // player, and around the player near the wanted cell. Mind the argument order
                    // of ring_place, reference before centre.
                    if (e.pending && !plan.ring_place(e, plan.p_, prev) &&
                        !plan.ring_place(e, plan.p_, cells[i]))
                        plan.ring_place(e, cells[i], plan.p_);
                    // A companion still without a cell passes on the one it wanted, so the chain
                    // continues from there.
                    prev = e.pending ? cells[i] : e.unit->area().begin;
                }
            }
        } else {
            const std::array<double, 8>& w = steering_weights();
            constexpr std::array<int32_t, 8> kTurns{0, -1, 1, -2, 2, -3, 3, 4};
            const stratum::cell_t f = stratum::direction_offset(plan.dir_);
            const double length = std::hypot(static_cast<double>(f.x), static_cast<double>(f.z));
            stratum::cell_t anchor = plan.p_;
            for (size_t i = 0; i < considered && length > 0.0; ++i) {
                entry_t& e = entries[i];
                if (!e.pending) {
                    // A companion that was not lifted becomes the end of the line if it touches
                    // the present end; otherwise the line carries on without it.
                    if (stratum::cells_adjacent(e.unit->area().begin, anchor)) anchor = e.unit->area().begin;
                    continue;
                }
                std::optional<stratum::cell_t> best;
                double best_score = 0.0;
                for (size_t k = 0; k < 8; ++k) {
                    const stratum::cell_t o =
                        stratum::direction_offset(wrap_into_range(plan.dir_ + kTurns[k], 0, 8));
                    const stratum::cell_t c{anchor.x + o.x, anchor.z + o.z};
                    if (!plan.free(c)) continue;
                    // Distance from the line through the player along the facing, plus the weight
                    // of the turn. With f = (0,1), the player at (5,5) and the line's end at
                    // (4,6), straight on to (4,7) costs 1 + 0 and the diagonal (5,7) costs 0 +
                    // 0.25625, so the line bends back behind its axis.
                    const double score = std::abs(static_cast<double>(c.z - plan.p_.z) * f.x -
                                                  static_cast<double>(f.z) * (c.x - plan.p_.x)) /
                                             length +
                                         w[k];
                    if (!best || score < best_score) {
                        best = c;
                        best_score = score;
                    }
                }
                if (best) {
                    planner_t::place(e, *best, plan.dir_);
                    anchor = *best;
                }
            }
        }
        for (size_t i = 0; i < considered; ++i)
            if (entries[i].pending) plan.place_on_spiral(entries[i], cells[i], plan.dir_, plan.dir_);

        // Stored even if no companion found a cell; a snapshot with entries is enough.
        if (memory.empty() && !snapshot.empty())
            data::get_dungeon_section().modify().key_map = std::move(snapshot);
    }

    // Must run before the loop below, which puts the units back, because facing and cell are read
    // from the units themselves.
    for (size_t i = 0; i < considered; ++i)
        if (entries[i].placed)
            planned[entries[i].unit->id] = {entries[i].unit->dir(), entries[i].unit->area().begin};
    for (entry_t& e : entries) {
        e.unit->place_at(e.cell);
        e.unit->set_dir(e.dir);
    }
    return true;
}

bool repos_valet_action_t::before_compute(const logic::target_list_t&) {
    // Cleared before the checks, so that a failed planning leaves no earlier plan for compute to
    // apply.
    planned.clear();
    const auto player = system != nullptr ? system->get_active_player() : nullptr;
    if (!player) return false;
    return plan_formation(planned, *player, *record);
}

bool repos_valet_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    const auto it = planned.find(t.id);
    // A target without a plan entry keeps its place, and its subject is left as it came in.
    if (it == planned.end()) return true;
    t.set_dir(it->second.dir);
    t.place_at(it->second.cell);
    subject.facing = t.dir();
    subject.area_after = t.area();
    subject.hit_level = 2;
    return true;
}

void repos_valet_action_t::after_compute(const logic::target_list_t&, int32_t) {
    // Covers each unit with the companion flag, including those the plan did not move.
    if (system != nullptr)
        for (const auto& [id, u] : system->units)
            if (u && (u->flags() & unit::kTypeValet) != 0)
                u->get_log()->trail_restart_turn = static_cast<int32_t>(system->turn_number);
    // The formation is forgotten at the player's next condition advance.
    data::get_dungeon_section().modify().per_turn_flag = true;
}

void install_swap_reposition() {
    logic::install_action_maker(49, make_action<swap_action_t>);
    logic::install_action_maker(55, make_action<repos_valet_action_t>);
    logic::install_action_predicate(49, swap_usable);
}

}  // namespace quenlow::battle::actions
