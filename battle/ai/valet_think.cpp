// The companion think: a companion follows the unit ahead of it in the party chain
// into its footsteps, along the recent cells of the units ahead, off a cell it
// shares with other party units and into a position next to its leader from which
// its normal attack reaches a foe; after a warp of the player or of the companion
// ahead it hands choose_action a destination at the place warped to.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "battle/ai/ai_services.h"
#include "battle/ai/approach_steps.h"
#include "battle/ai/cell_math.h"
#include "battle/ai/placement.h"
#include "battle/ai/range_table.h"
#include "battle/ai/reach.h"
#include "battle/ai/skill_choice.h"
#include "battle/ai/target_tests.h"
#include "battle/ai/think.h"
#include "battle/ai/unit_step.h"
#include "battle/ai/usability.h"
#include "battle/ai/wander_steps.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/logic/warp_follow.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_walk.h"
#include "data/record_types.h"
#include "data/run_state.h"
#include "olib/float_utils.h"

namespace quenlow::battle::logic {

namespace {

// The room index of a cell that lies in no room; corridor_cell and the movement steps compare
// against it.
constexpr int32_t kValetNoRoom = -1;
constexpr int32_t kRestCommand = 0x10000082;
// Marks ai.leader_cell as holding no cell. compute_state leaves leader_still false while this
// value stands.
constexpr uint32_t kForgotten = 0xFFFFFFFFu;
constexpr float kFar = std::numeric_limits<float>::max();

using unit_list_t = std::vector<unit_ptr_t>;

// Widened to 64 bits so that the subtraction cannot overflow. From (2, 3) to (5, 1) it gives 3 + 2
// = 5.
int32_t manhattan(stratum::cell_t a, stratum::cell_t b) {
    return static_cast<int32_t>(std::llabs(int64_t{a.x} - b.x) + std::llabs(int64_t{a.z} - b.z));
}
// The bounds are tested before the conversion, so a cell off the grid yields -1 instead of the
// number of some other cell.
int32_t cell_index(stratum::cell_t c) {
    if (c.x < 0 || c.z < 0 || c.x >= stratum::grid_width || c.z >= stratum::grid_height) return -1;
    return static_cast<int32_t>(stratum::cell_to_grid_no(c));
}
stratum::cell_t index_cell(int32_t index) {
    return stratum::grid_no_to_cell(static_cast<stratum::grid_no>(index));
}
bool is_companion(const unit::unit_t& u) {
    return (u.flags() & unit::kTypeValet) != 0;
}
// The direction whose step leads from a to b, -1 when b is no neighbour.
int32_t step_direction(stratum::cell_t a, stratum::cell_t b) {
    for (int32_t d = 0; d < 8; ++d) {
        const stratum::cell_t s = stratum::direction_offset(d);
        if (int64_t{a.x} + s.x == b.x && int64_t{a.z} + s.z == b.z) return d;
    }
    return -1;
}
stratum::cell_t stepped(stratum::cell_t a, int32_t d) {
    return offset_cell(a, stratum::direction_offset(d));
}
// The unit ahead in the chain (living members; with player_alive the player too).
unit_ptr_t chain_leader(const unit::unit_t& u, bool player_alive) {
    const auto* chain = dynamic_cast<const unit::has_unit_chain_t*>(&u);
    return chain != nullptr ? chain->chain_entry(player_alive, true) : nullptr;
}
std::deque<stratum::grid_no> grid_cells(const cell_memory_t& cells) {
    std::deque<stratum::grid_no> out;
    for (const int32_t c : cells) out.push_back(static_cast<stratum::grid_no>(c));
    return out;
}

// A candidate place of keep_away_from_enemies: -1 stays.
struct away_candidate_t {
    int32_t direction = -1;
    float nearest = kFar;
    float x = 0.0f;
    float y = 0.0f;
};

// The state of one think of one companion; the references are borrowed from the request and live
// only as long as the call. The int32_t steps return 0 to let the think go on and nonzero to end
// it, which run passes up unchanged: -1 after a movement step, otherwise what choose_action gave.
struct valet_think_t {
    const think_request_t& q;
    unit::unit_t& c;
    unit::unit_t& player;
    act::order_list_t& orders;
    ai_t& ai;
    data::dung2_record_t& w;
    unit::sight_t sight{};
    bool hugging = false;
    bool allowed = false;
    bool can_act_now = false;
    // The stricter can_act_now from before the movement steps, which also asks for no extra
    // action. Step 11 brings it back from pass 2 on.
    bool saved_can_act = false;
    bool warp_follow = false;
    // Set only on pass 3, when the companion ahead has warped; a follow of the player leaves it
    // null.
    unit_ptr_t warp_target{};
    unit_ptr_t leader{};
    bool leader_still = false;
    bool in_passage = false;
    bool close = false;
    bool idle = false;
    // True once the movement steps were taken. destination and the skip test use it to tell a warp
    // follow that stayed in place from one that first had to leave a shared cell.
    bool normal_path = false;
    // True while step 10 still owes an evaluation, which return_to_leader or the end of run then
    // makes.
    bool pending = false;
    unit_list_t stacked{};
    bool keeps_distance = false;
    int32_t g = 2;  // the step mode of the footsteps

    system_t* system() const { return c.system; }
    // The placement kind of the companion's own data record (a unit's without one).
    int32_t placement_kind() const { return c.data() != nullptr ? c.data()->kind() : 1; }
    int32_t sacrifice() const { return ai_services().sacrifice_state ? ai_services().sacrifice_state() : 0; }

    // Remembers both warp counters once an action was chosen, so that the same warp does not start
    // another follow. On a result of 0 the callers skip this, and the next think can still react
    // to the warp.
    int32_t note_marks(int32_t r) {
        ai.player_warp_mark = w.e;
        ai.valet_warp_mark = w.f;
        return r;
    }
    int32_t choose(warpable_t& destination) {
        return choose_action(orders, q.result_slot, c, &player, q.mode, destination, sight.blind, 2);
    }
    // A pending evaluation within the scope of the remembered cells.
    int32_t choose_pending() {
        // Held in a local so that the scope stays in force for the whole call of choose.
        const auto scope = push_meddling_scope_cells(grid_cells(ai.pending_cells));
        warpable_t fresh;
        if (const int32_t r = choose(fresh); r != 0) return note_marks(r);
        return 0;
    }

    // True only on floor type 3. Without the hook the type reads as 0 and the answer is false.
    bool has_attack_target() const {
        const uint8_t floor_type = ai_services().floor_type ? ai_services().floor_type() : 0;
        const info::skillinf_t* attack = c.normal_attack().skill;
        if (floor_type != 3 || attack == nullptr) return false;
        const margin_entry_t margin{sight.range, sight.blind ? 1 : 0};
        return first_unit_for_skill(c, *attack, &margin, is_carrying(c)) != nullptr;
    }

    // A passage is a cell that is no wall and belongs to no room. A missing floor or an index
    // outside the cell table counts as no passage.
    bool corridor_cell(stratum::cell_t cell) const {
        const system_t* s = system();
        if (s == nullptr || s->floor == nullptr || s->floor->rogue == nullptr) return false;
        const int32_t n = cell_index(cell);
        if (n < 0 || static_cast<size_t>(n) >= s->floor->rogue->cells.size()) return false;
        return s->floor->rogue->cells[static_cast<size_t>(n)].kind != ROGUE::cell_t::kWall &&
               s->floor->room_index_at(cell) == kValetNoRoom;
    }

    // ---- keep_away_from_enemies ----
    bool keep_away_from_enemies(std::vector<away_candidate_t> candidates) {
        if (candidates.empty() || system() == nullptr) return false;
        for (const auto& [id, u] : system()->units) {
            if (!u || !unit::unit_is_alive(*u) || u->hostile_flags() == 0) continue;
            const stratum::float2_t centre = stratum::grid_area_center(u->area());
            for (away_candidate_t& cand : candidates) {
                const float dx = cand.x - centre.x, dy = cand.y - centre.z;
                cand.nearest = std::min(cand.nearest, dx * dx + dy * dy);
            }
        }
        // The search below replaces the best only on a strictly greater distance, so the first of
        // equals wins. Shuffling before it makes ties random, as well as the choice when there is
        // no enemy and every candidate stays at kFar.
        Xorshift::shuffle_targets(candidates.begin(), candidates.end(), ai.engine_a);
        const away_candidate_t* best = &candidates.front();
        for (const away_candidate_t& cand : candidates)
            if (cand.nearest > best->nearest) best = &cand;
        if (best->direction == -1) return false;
        move_step(orders, c, q.mode, 0, best->direction, false);
        return true;
    }

    // ---- follow_footsteps ----
    int32_t follow_footsteps(unit::unit_t& u, bool stacked_flag) {
        const stratum::cell_t here = c.area().begin;
        const bool different = u.area().begin != here;
        // Next to a leader that has not moved there is nothing to catch up with; a shared cell
        // must still be left.
        if (leader_still && different && stratum::areas_adjacent(u.area(), c.area())) return 0;
        const std::shared_ptr<log_t> log = u.get_log();
        if (!log->moved || log->trail.empty()) return 0;
        int32_t skip = cell_index(u.area().begin);
        // With u on cell 57 and the trail 57, 56 the target is 56. When both share a cell and the
        // trail does not start with it, or has no second entry, -2 matches no cell and the front
        // entry itself becomes the target.
        if (!different && !(log->trail.size() >= 2 && log->trail.front() == skip)) skip = -2;
        const auto it =
            std::find_if(log->trail.begin(), log->trail.end(), [&](int32_t cell) { return cell != skip; });
        if (it == log->trail.end()) return 0;
        const stratum::cell_t target = index_cell(*it);
        if (!stratum::cell_near_area(c.area(), target)) return 0;
        const int32_t d = step_direction(here, target);
        if (d < 0) {
            // The companion already stands in the footsteps of its neighbour, so it gives up its
            // move for this think instead of looking for another place.
            if (stratum::areas_adjacent(u.area(), c.area()) && q.mode == 2 && ai.turn_skip_b != 0 &&
                target == here)
                can_act_now = false;
            return 0;
        }
        if (!can_step_dir(c, d, g)) return 0;
        // Mode 1 drops to 0 when the target touches u; otherwise the request's mode is kept.
        const int32_t t = stratum::cell_near_area(u.area(), target) && q.mode == 1 ? 0 : q.mode;
        if (stacked_flag && !in_passage && yield(d, target, t)) return -1;
        move_step(orders, c, t, 0, d, true);
        return -1;
    }

    // A companion ahead that can step to the cell sooner makes way for it: true when
    // this one stepped aside.
    bool yield(int32_t d, stratum::cell_t target, int32_t t) {
        unit_list_t list;
        for (unit_ptr_t u = chain_leader(c, false); u;
             u = is_companion(*u) ? chain_leader(*u, false) : nullptr) {
            list.push_back(u);
            if (!is_companion(*u)) break;
        }
        if (list.empty()) return false;
        // prev starts as the farthest unit itself, whose distance to its own cell is 0, so the
        // test below passes over that unit and nobody yields to it.
        const unit::unit_t* prev = list.back().get();
        for (auto it = list.rbegin(); it != list.rend(); prev = it->get(), ++it) {
            unit::unit_t& m = **it;
            if (!is_companion(m) || !can_act(m) || !stratum::cells_adjacent(m.area().begin, target)) continue;
            if (manhattan(prev->area().begin, target) >= manhattan(prev->area().begin, m.area().begin))
                continue;
            const stratum::cell_t first = list.front()->area().begin;
            // Fans out from the wanted direction: for d = 2 the pairs are 3 and 1, 4 and 0, 5 and
            // 7. The way straight back, 6, is not tried. Of each pair the side nearer to the unit
            // directly ahead goes first, and on a tie it is b.
            for (int32_t k = 1; k <= 3; ++k) {
                const int32_t a = (d + k) % 8, b = wrap_into_range(d - k, 0, 8);
                const bool a_first = manhattan(stepped(c.area().begin, a), first) <
                                     manhattan(stepped(c.area().begin, b), first);
                for (const int32_t dir : {a_first ? a : b, a_first ? b : a})
                    if (can_step_dir(c, dir, g) && move_step(orders, c, t, 0, dir, true)) return true;
            }
            return false;
        }
        return false;
    }

    // ---- return_to_leader ----
    int32_t return_to_leader() {
        const int32_t room = unit_room(c);
        const bool sees = in_reach(c, *leader, room, margin_entry_t{sight.range, sight.blind ? 1 : 0});
        if (room != kValetNoRoom)
            return chase_step(orders, c, q.mode, 1, 0, sees, room, leader->area(), nullptr) != 0 ? -1 : 0;
        bool blocked = false;
        if (chase_step(orders, c, q.mode, 1, 1, sees, kValetNoRoom, leader->area(), &blocked) != 0) return -1;
        if (blocked && pending && q.pass >= 1 && has_allowed_action(c))
            if (const int32_t r = choose_pending(); r != 0) return r;
        const int32_t r = wander_step(orders, c, q.mode);
        if (r > 0) return -1;
        // A negative wander result gives up without an order; only 0 leads on to the last chase.
        if (r < 0) return 0;
        return chase_step(orders, c, q.mode, 0, 0, sees, kValetNoRoom, leader->area(), nullptr) != 0 ? -1 : 0;
    }

    // ---- the think's parts ----
    void compute_state() {
        const stratum::cell_t here = c.area().begin;
        leader = chain_leader(c, false);
        if (!leader) leader = std::static_pointer_cast<unit::unit_t>(player.shared_from_this());
        const auto leader_index = static_cast<uint32_t>(cell_index(leader->area().begin));
        if (ai.leader_cell != kForgotten) {
            leader_still = ai.leader_cell == leader_index;
            // A leader that left the remembered cell clears the memory, so coming back to that
            // cell later does not make it count as still.
            if (!leader_still) ai.leader_cell = kForgotten;
        }
        in_passage = corridor_cell(here);
        close = stratum::areas_adjacent(leader->area(), c.area());
        // In a passage a diagonal neighbour is not close: with the companion at (4, 4) and the
        // leader at (5, 5) both differences are 1, so it keeps following.
        if (close && in_passage && c.size == 1 && leader->size == 1 &&
            std::llabs(int64_t{leader->left()} - c.left()) == 1 &&
            std::llabs(int64_t{leader->top()} - c.top()) == 1)
            close = false;
        if (system() != nullptr)
            unit::for_each_valet(*system(), [&](unit::valet_unit_t& member) {
                if (&member == &c) return true;
                if (member.area().begin == here)
                    stacked.push_back(std::static_pointer_cast<unit::unit_t>(member.shared_from_this()));
                return false;
            });
        // run tries the units in this order, so the last companion found comes first and the
        // player, added below, comes last.
        std::reverse(stacked.begin(), stacked.end());
        if (player.area().begin == here)
            stacked.push_back(std::static_pointer_cast<unit::unit_t>(player.shared_from_this()));
        keeps_distance = c.data() != nullptr && (c.data()->raw[70] & 0x10) != 0;
    }

    // Step 6.3: off a shared cell, to the neighbour that touches most of the party.
    int32_t step_off() {
        const unit_ptr_t l = chain_leader(c, true);
        const auto* chain = dynamic_cast<const unit::has_unit_chain_t*>(&c);
        const unit_ptr_t f = chain != nullptr ? chain->chain_query(true) : nullptr;
        std::map<int32_t, std::vector<int32_t>, std::greater<int32_t>> by_score;
        for (int32_t d = 0; d < 8; ++d) {
            if (!can_step_dir(c, d, g)) continue;
            const stratum::cell_t n = stepped(c.area().begin, d);
            const int32_t score = (stratum::cells_adjacent(n, player.area().begin) ? 1 : 0) +
                                  (l && stratum::cell_near_area(l->area(), n) ? 1 : 0) +
                                  (f && stratum::cell_near_area(f->area(), n) ? 1 : 0);
            by_score[score].push_back(d);
        }
        for (auto& [score, dirs] : by_score) {
            // The shuffle has to come before the partition, which is stable: odd directions move
            // to the front while each half keeps its random order. An even direction of the player
            // reverses the list and so puts the even ones first.
            if (dirs.size() > 1) Xorshift::shuffle_targets(dirs.begin(), dirs.end(), ai.engine_a);
            std::stable_partition(dirs.begin(), dirs.end(), [](int32_t d) { return d % 2 == 1; });
            if (player.dir() % 2 == 0) std::reverse(dirs.begin(), dirs.end());
            for (const int32_t d : dirs)
                if (move_step(orders, c, q.mode, 0, d, false)) return -1;
        }
        return 0;
    }

    // Step 8: along the recent cells of the units ahead; -1 when it stepped.
    int32_t follow_trail() {
        const int32_t room = unit_room(c);
        if ((extra_action_of(c) < 0 &&
             stratum::chebyshev_distance(c.area().begin, leader->area().begin) > 2) ||
            sight.blind)
            return 0;
        const bool sees_target = room != kValetNoRoom && has_attack_target();
        // Already beside the leader, and not on its cell, the companion stays if the leader is
        // still or its own attack has a target.
        if ((sees_target || leader_still) && c.area().begin != leader->area().begin &&
            stratum::areas_adjacent(c.area(), leader->area()))
            return 0;
        std::multimap<int32_t, int32_t> ahead, of_player;  // key -> cells, in insertion order
        // A cell that several units crossed counts once, for the unit nearest in the chain,
        // because the walk starts at the leader.
        std::set<int32_t> collected;
        for (unit_ptr_t u = leader; u;) {
            const std::shared_ptr<log_t> log = u->get_log();
            const bool is_player = (u->flags() & unit::kTypePlayer) != 0;
            size_t taken = 0;
            for (const int32_t cell : log->trail) {
                // Counts the entries looked at, not the ones kept: -1 entries and duplicates use
                // up the six as well.
                if (taken++ >= 6) break;
                if (cell == -1 || !collected.insert(cell).second) continue;
                const stratum::cell_t at = index_cell(cell);
                // The way to the cell plus the way from there to the unit: companion (2, 2), cell
                // (4, 3) and unit (5, 5) give 2 + 2 = 4. Equal keys keep the order in which they
                // were inserted.
                const int32_t key = stratum::chebyshev_distance(c.area().begin, at) +
                                    stratum::chebyshev_distance(at, u->area().begin);
                (is_player ? of_player : ahead).emplace(key, cell);
            }
            u = is_player ? nullptr : chain_leader(*u, true);
        }
        for (const auto* cells : {&ahead, &of_player}) {
            for (auto it = cells->begin(); it != cells->end();) {
                const int32_t key = it->first;
                bool stop_after = false;
                for (; it != cells->end() && it->first == key; ++it) {
                    const stratum::cell_t at = index_cell(it->second);
                    // With a foe in sight in a room, cells where the companion cannot be placed
                    // are passed over.
                    if (room != kValetNoRoom && sees_target &&
                        !can_place_rect(system(), at, c.race_id(), c.size, placement_kind(), true, 0))
                        continue;
                    const int32_t r = approach_step(orders, c, q.mode, 0, 0, stratum::one_cell_area(at));
                    if (room != kValetNoRoom) {
                        if (r > 0) return -1;
                        // In a room a negative result does not end the search at once: the other
                        // cells with the same key are still tried, and only then does it stop.
                        // Outside of rooms any nonzero result ends the think.
                        if (r < 0) stop_after = true;
                    } else if (r != 0) {
                        return -1;
                    }
                }
                if (stop_after) return 0;
            }
        }
        return 0;
    }

    // Step 12's attack position: a neighbour of the leader from which the normal
    // attack reaches a foe. Nonzero when the think ends here.
    int32_t attack_position(int32_t s, bool corridor) {
        const auto pc = player.get_pc();
        // No new position is sought when the companion idles in mode 2, when the player's last
        // command was a rest or had an argument, or when a foe is already in reach.
        if ((idle && q.mode == 2) || pc->last_command_skill == kRestCommand || pc->last_command_arg != 0 ||
            first_foe_in_attack_reach(c))
            return 0;
        std::vector<stratum::cell_t> kept;
        const stratum::both_edge_t home = c.area();
        for (int32_t d = 0; d < 8; ++d) {
            if ((corridor && d % 2 != 0) || !can_step_dir(c, d, s)) continue;
            const stratum::cell_t n = stepped(home.begin, d);
            if (!stratum::cells_adjacent(n, leader->area().begin)) continue;
            // The reach test reads the unit's own area, so the companion is put on the cell for
            // the test. It must be back at home before the next round, because can_step_dir and
            // the orders start from where it stands.
            c.place_at(n);
            if (first_foe_in_attack_reach(c)) kept.push_back(n);
            c.set_area(home);
        }
        if (kept.empty()) return 0;
        // A companion that keeps its distance takes the attack cell farthest from the enemies. The
        // others take one at random, as does this one if no step came of it.
        if (keeps_distance) {
            std::vector<away_candidate_t> candidates;
            for (const stratum::cell_t& n : kept) {
                const int32_t d = step_direction(home.begin, n);
                if (d >= 0 && can_step_dir(c, d, s))
                    candidates.push_back({d, kFar, static_cast<float>(n.x), static_cast<float>(n.z)});
            }
            if (keep_away_from_enemies(std::move(candidates))) return -1;
        }
        Xorshift::shuffle_targets(kept.begin(), kept.end(), ai.engine_a);
        for (const stratum::cell_t& n : kept)
            if (approach_step(orders, c, q.mode, 0, 0, stratum::one_cell_area(n)) != 0) return -1;
        return 0;
    }

    // Step 13: a place around the leader, away from the enemies.
    bool reposition(int32_t s, bool corridor) {
        std::vector<away_candidate_t> candidates;
        const auto& in_1015 = ai_services().kind_1015_in_rect;
        // Exactly on the leader's area no neighbour is collected, so only staying is left and the
        // result is false.
        if (leader->area() != c.area())
            for (int32_t d = 0; d < 8; ++d) {
                if (corridor && d % 2 != 0) continue;
                const stratum::both_edge_t r = moved_rect(c.area(), d);
                if (!stratum::areas_adjacent(r, leader->area())) continue;
                // In a passage the place must share a row or column with the leader: for a leader
                // at (5, 5), (5, 6) passes and (6, 6) does not.
                if (corridor && r.begin.x != leader->left() && r.begin.z != leader->top()) continue;
                if (!can_step_dir(c, d, s) || (in_1015 && in_1015(r))) continue;
                candidates.push_back({d, kFar, static_cast<float>(r.begin.x), static_cast<float>(r.begin.z)});
            }
        // Staying competes on equal terms: with a squared distance of 4 here and 2 and 9 at the
        // neighbours, the step goes to 9; with 2 and 3 the companion stays.
        candidates.push_back({-1, kFar, static_cast<float>(c.left()), static_cast<float>(c.top())});
        return keep_away_from_enemies(std::move(candidates));
    }

    // Step 10's destination of a warp follow (the place warped to is the transit).
    warpable_t destination() {
        warpable_t fresh;
        const auto self = std::static_pointer_cast<unit::unit_t>(c.shared_from_this());
        const auto follow = [&](const unit_ptr_t& anchor, warping_t::spot_t transit) {
            warpable_t d;
            d.marks = &w;
            d.final_place = {c.left(), c.top(), c.dir()};
            d.transit_place = transit;
            d.partner = anchor;
            d.mover = self;
            d.unbound = 0;
            d.following = 1;
            return d;
        };
        if (warp_target) {
            warping_t::spot_t transit{warp_target->left(), warp_target->top(), warp_target->dir()};
            // The recorded cell and direction take the place of the target's present ones. run
            // sets warp_target only when this entry exists.
            if (const auto it = w.key_map.find(warp_target->race_id()); it != w.key_map.end()) {
                const stratum::cell_t cell = index_cell(static_cast<int32_t>(it->second.first));
                transit = {cell.x, cell.z, it->second.second};
            }
            return follow(warp_target, transit);
        }
        // After the movement steps, or from pass 2 on, the destination stays empty and
        // choose_action gets no warp to follow.
        if (q.pass < 2 && warp_follow && !normal_path) {
            const stratum::cell_t cell = index_cell(static_cast<int32_t>(w.b));
            return follow(std::static_pointer_cast<unit::unit_t>(player.shared_from_this()),
                          {cell.x, cell.z, w.c});
        }
        return fresh;
    }

    // The order matters: compute_state first, then movement, the skill phase, the places around
    // the leader, and last an evaluation still owed. The first part with a nonzero result ends the
    // think.
    int32_t run() {
        // 1 to 4: what the companion knows.
        hugging = c.carried_unit() || c.held_by();
        allowed = q.may_move && !hugging && q.pass != 1 && can_act(c);
        can_act_now = allowed && extra_action_of(c) == 0;
        // Pass 3 serves only to follow a companion ahead that has warped: its mark must differ
        // from the remembered one and its race id must have a recorded place. Ordinary movement
        // rights are taken away.
        if (q.pass == 3) {
            if (q.may_use_skills && !q.after_skill) {
                const unit_ptr_t l = chain_leader(c, true);
                if (l && is_companion(*l) && w.f != ai.valet_warp_mark &&
                    w.key_map.count(l->race_id()) != 0) {
                    warp_follow = true;
                    warp_target = l;
                }
            }
            if (!warp_follow) return 0;
            allowed = false;
            can_act_now = false;
        } else {
            warp_follow = !q.after_skill && w.d && w.e != ai.player_warp_mark;
        }
        // Clears the follow on pass 3 too; warp_target may remain set, but the skip test of step
        // 10 then keeps destination from being called.
        if (hugging) warp_follow = false;
        compute_state();

        // 5 to 9: movement.
        if ((stacked.empty() && warp_follow) || hugging) {
            saved_can_act = can_act_now;
            can_act_now = false;
        } else {
            normal_path = true;
            saved_can_act = can_act_now;
            can_act_now = allowed;
            // Units on the same cell come before the leader; step_off is the fallback when none of
            // the footsteps led away.
            for (const unit_ptr_t& u : stacked)
                if (const int32_t r = follow_footsteps(*u, true); r != 0) return r;
            if (leader->area().begin != c.area().begin)
                if (const int32_t r = follow_footsteps(*leader, false); r != 0) return r;
            if (!stacked.empty())
                if (const int32_t r = step_off(); r != 0) return r;
            // In mode 2 being close, or pass 1, is enough to idle. In other modes the cell must
            // also be unshared and the leader must not have moved.
            idle = (close || q.pass == 1) && ((stacked.empty() && !leader->get_log()->moved) || q.mode == 2);
            if (!idle)
                if (const int32_t r = follow_trail(); r != 0) return r;
        }

        // 10: the skill phase.
        const int32_t extra = extra_action_of(c);
        if (extra > 0) can_act_now = false;
        // A negative extra action ends the think here, before any skill is considered.
        if (extra < 0) return 0;
        const bool warp_to_player = warp_follow && !normal_path;
        // Before pass 2 an evaluation needs a reason: a warp to the player, a leader close by or a
        // target for the attack.
        const bool skip = (q.pass < 2 && !warp_to_player && !close && !has_attack_target()) ||
                          (ai.turn_skip_b != 0 && (!q.may_use_skills || q.mode == 2)) ||
                          (q.pass == 3 && !warp_follow) || sacrifice() != 0;
        if (!skip) {
            // Set before the attempt and cleared only when choose ran and found nothing. A
            // companion on a shared cell therefore keeps it true and gets its evaluation after
            // trying to move off.
            pending = true;
            if (stacked.empty() && has_allowed_action(c)) {
                const auto scope = warp_follow ? push_meddling_scope_all()
                                               : push_meddling_scope_cells(grid_cells(ai.pending_cells));
                warpable_t to = destination();
                if (const int32_t r = choose(to); r != 0) return note_marks(r);
                pending = false;
            }
        }

        // 11 to 14: positions around the leader.
        bool to_15 = false;
        // From pass 2 on the saved right is restored. Otherwise only a companion that is allowed
        // to move and shares its cell goes on, and with can_act_now still false it may reposition
        // but not walk back to its leader.
        if (!can_act_now) {
            if (q.pass >= 2 && saved_can_act)
                can_act_now = true;
            else if (!allowed || stacked.empty())
                to_15 = true;
        }
        if (!to_15) {
            const bool corridor = unit_room(c) == kValetNoRoom;
            if (!sight.blind && close) {
                // With a kind 52 passive or a nonzero sacrifice state no attack position is
                // sought, and the companion goes straight to keeping away.
                const bool keep_away = c.has_passive_effect(52) || sacrifice() != 0;
                const int32_t s = q.mode == 2 || warp_follow ? 3 : 0;
                bool reposition_now = keep_away;
                if (!keep_away) {
                    if (const int32_t r = attack_position(s, corridor); r != 0) return r;
                    reposition_now = keeps_distance || !stacked.empty();
                }
                if (reposition_now && reposition(s, corridor)) return -1;
            }
            if (can_act_now && q.pass >= 2 && !close) {
                if (sight.blind) {
                    std::vector<neighbour_cell_t> cells = shuffled_neighbour_cells(c);
                    // Blind, it tries the cell straight ahead first; the partition is stable, so
                    // the others keep their shuffled order.
                    std::stable_partition(cells.begin(), cells.end(),
                                          [&](const neighbour_cell_t& n) { return n.direction == c.dir(); });
                    if (try_cells(orders, c, q.mode, cells)) return -1;
                } else if (!in_passage) {
                    if (const int32_t r = return_to_leader(); r != 0) return r;
                }
            }
        }

        // 15, 16: a pending evaluation.
        if (pending && q.pass >= 1 && has_allowed_action(c))
            if (const int32_t r = choose_pending(); r != 0) return r;
        return 0;
    }
};

}  // namespace

// Returns 0 without any order when the unit, the player or the order list is null, or when the
// unit is no valet_unit_t.
int32_t think_valet(const think_request_t& request) {
    if (request.unit == nullptr || request.player == nullptr || request.orders == nullptr) return 0;
    if (dynamic_cast<unit::valet_unit_t*>(request.unit) == nullptr) return 0;
    // This local keeps the ai_t alive while the state below refers to it.
    const std::shared_ptr<ai_t> ai = request.unit->get_ai();
    // Filled by position: the six references must stay the first members of valet_think_t, in this
    // order.
    valet_think_t state{request,         *request.unit, *request.player,
                        *request.orders, *ai,           data::get_dung2_record()};
    state.sight = request.unit->sight();
    state.g = request.mode == 2 ? 3 : 2;
    return state.run();
}

}  // namespace quenlow::battle::logic
