/*
 * Runs one decision of a unit: think picks the enemy's or the valet's think by type, and
 * enemy_think_t::run takes the enemy's steps in order until one settles the turn. Skills come
 * first for an enemy that approaches; for one that keeps away they wait until finish, after its
 * moves. Movement goes from perception through the chase timer and the room patrol to a tail for
 * corridors or rooms. Timers, target cell and trail last between thinks in ai_t, while
 * enemy_think_t lives for one. The result is 0 for nothing done, -1 for movement, or the result of
 * the skill used.
 */
#include "battle/ai/think.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "battle/ai/ai_callbacks.h"
#include "battle/ai/ai_services.h"
#include "battle/ai/approach_steps.h"
#include "battle/ai/cell_math.h"
#include "battle/ai/reach.h"
#include "battle/ai/skill_choice.h"
#include "battle/ai/target_tests.h"
#include "battle/ai/unit_step.h"
#include "battle/ai/usability.h"
#include "battle/ai/wander_steps.h"
#include "battle/base/logic_records.h"
#include "battle/base/logic_serial.h"
#include "battle/base/system.h"
#include "battle/logic/warp_follow.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_walk.h"
#include "data/formulas.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kNoRoom = -1;
constexpr int32_t kChaseInRoom = 15;
constexpr int32_t kPlainReachRange = 0x22000001;

using perceived_set_t = std::multimap<uint32_t, unit_ptr_t>;  // room as unsigned: -1 last

// A negative index or an absent floor counts as no room, so a stored cell can be passed without a
// test.
int32_t room_of_index(const system_t* system, int32_t cell) {
    if (system == nullptr || system->floor == nullptr || cell < 0) return kNoRoom;
    return system->floor->stratum_room_of_cell(static_cast<stratum::grid_no>(cell));
}

bool is_exit_of(const system_t* system, int32_t room, uint32_t cell) {
    if (system == nullptr || system->floor == nullptr) return false;
    const auto& exits = system->floor->stratum_room_at(room);
    return std::find(exits.begin(), exits.end(), static_cast<stratum::grid_no>(cell)) != exits.end();
}

// The explicit 1 makes in_reach use the sight range even inside a room, so a blind enemy does not
// perceive the whole room. For a sighted one the range counts only where there is no room.
margin_entry_t sight_margin(const unit::sight_t& sight) {
    return {sight.range, sight.blind ? 1 : 0};
}

// One enemy think's state.
struct enemy_think_t {
    const think_request_t& q;
    unit::unit_t& enemy;
    unit::unit_t& player;
    act::order_list_t& orders;
    ai_t& ai;
    unit::sight_t sight;
    // The room when the movement part began; a step taken later in the think does not change it.
    int32_t room = kNoRoom;
    // Concerns the player alone, while `aware` also turns true for a perceived valet.
    bool sees = false;
    bool aware = false;
    // Starts from keeps_away; afterwards keep_distance can only switch it off.
    bool approach = true;
    bool alert = false;
    // Set when skills were allowed but put off, so that finish weighs them.
    bool deferred = false;
    int32_t eval_mode = 2;
    perceived_set_t perceived{};

    bool perceives_in(int32_t r) const { return perceived.count(static_cast<uint32_t>(r)) != 0; }

    // Kind 1 sets the value outright, 0 only with a perceived unit in reach, and -1 not at all;
    // for a sighted enemy, sharing room r with a perceived unit overrides all three with 15. If
    // nothing was set, a timer outside any room is cleared when the trail begins in a room, and
    // otherwise stays as it was.
    void set_chase_timer(int32_t r, int32_t kind, int32_t value) {
        ai.wake = false;
        if (r != kNoRoom && perceives_in(r) && !sight.blind) {
            ai.chase_timer = kChaseInRoom;
            return;
        }
        if (kind == 0) {
            for (const auto& [key, u] : perceived)
                if (in_reach(enemy, *u, r, sight_margin(sight))) {
                    ai.chase_timer = value;
                    return;
                }
        } else if (kind > 0) {
            ai.chase_timer = value;
            return;
        }
        if (r == kNoRoom && !ai.trail.empty() && room_of_index(enemy.system, ai.trail.front()) != kNoRoom)
            ai.chase_timer = 0;
    }
    int32_t acted() {
        set_chase_timer(room, 0, 2);
        return -1;
    }

    int32_t choose() {
        warpable_t fresh;
        return choose_action(orders, q.result_slot, enemy, &player, q.mode, fresh, sight.blind, eval_mode);
    }
    int32_t finish() {
        // Reached when no step was made, so an enemy that keeps away uses a skill only if it could
        // not or may not move. One that approaches was evaluated at the start and gets no second
        // evaluation.
        if (deferred)
            if (const int32_t r = choose(); r != 0) return r;
        return 0;
    }

    // The chase of the player, then of the perceived companions; true when it acted.
    bool chase() {
        const int32_t r = chase_step(orders, enemy, q.mode, 0, 0, sees, room, player.area(), nullptr);
        if (r > 0) return true;
        // A negative answer with the player in range of the normal attack counts as acting: the
        // enemy holds its place instead of going on to the patrol.
        if (r < 0) {
            const info::skillinf_t* attack = enemy.normal_attack().skill;
            if (attack != nullptr && can_hit_by_skill(enemy, player, *attack)) return true;
        }
        // The map holds either valets or, when none were perceived, the player alone, so its first
        // entry is enough to tell whether the player would be chased twice.
        if (!perceived.empty() && perceived.begin()->second.get() != &player)
            for (const auto& [key, u] : perceived)
                if (chase_step(orders, enemy, q.mode, 0, 0, true, room, u->area(), nullptr) != 0) return true;
        return false;
    }

    bool keeps_away() const {
        // While a boss lives this test lets no enemy keep away; an empty service slot counts as no
        // boss.
        if (ai_services().any_boss_alive && ai_services().any_boss_alive()) return false;
        // The reference cast throws for another type of unit; think_enemy has checked the type
        // before.
        return enemy.for_each_passive_effect(52,
                                             keeps_away_visitor(dynamic_cast<unit::enemy_unit_t&>(enemy)));
    }

    void perceive() {
        if (enemy.system != nullptr)
            unit::visit_each_valet(*enemy.system, [&](unit::valet_unit_t& valet) {
                if (unit::unit_is_alive(valet) && in_reach(enemy, valet, room, sight_margin(sight)))
                    perceived.emplace(static_cast<uint32_t>(unit_room(valet)),
                                      std::static_pointer_cast<unit::unit_t>(valet.shared_from_this()));
            });
        // The player is entered even when unseen, so the map is not empty from here on; `aware`
        // tells whether that entry is a real sighting.
        if (perceived.empty()) {
            perceived.emplace(static_cast<uint32_t>(unit_room(player)),
                              std::static_pointer_cast<unit::unit_t>(player.shared_from_this()));
            aware = sees;
        } else {
            aware = true;
        }
    }

    // Step 12: a party unit whose plain normal attack can hit the enemy sends it away.
    void keep_distance() {
        std::set<const unit::unit_t*> seen;
        const auto visit = [&](const unit::unit_t& u) {
            // Valets in reach come up in both loops; the set has each one tested at most once, and
            // the first hit ends the testing.
            if (!approach || !seen.insert(&u).second) return;
            if (normal_attack_key(u).id == kPlainReachRange && can_hit_foe(u, enemy)) approach = false;
        };
        for (const auto& [key, u] : perceived) visit(*u);
        if (enemy.system != nullptr)
            unit::visit_each_valet(*enemy.system, [&](unit::valet_unit_t& valet) {
                if (unit::unit_is_alive(valet)) visit(valet);
            });
    }

    int32_t corridor_tail() {
        const int32_t r = wander_step(orders, enemy, q.mode);
        if (r > 0) return acted();
        if (r < 0) return finish();
        // The draw stands after `approach`, so engine_a moves here only for an approaching enemy.
        // When the draw fails, that enemy goes on to the flight below, like one that keeps away.
        if (approach && data::xorshift64_chance(ai.engine_a, 0.5)) {
            if (chase_step(orders, enemy, q.mode, 1, 0, aware, kNoRoom, player.area(), nullptr) != 0)
                return acted();
            return finish();
        }
        if (flee_from_party(orders, enemy, q.mode, player)) return acted();
        return finish();
    }

    int32_t room_tail(int32_t old_wander) {
        if (approach && alert) {
            if (chase()) return acted();
            return finish();
        }
        const system_t* system = enemy.system;
        // old_wander is the timer before this think's update. Being aware sets it to 2, so once
        // contact is lost it reads 2, then 1, then 0: for two thinks the player's exit_cell can
        // still become the target.
        if (approach && old_wander > 0) {
            const int32_t exit = player.get_pc()->exit_cell;
            if (static_cast<uint32_t>(exit) != ai.target_cell && exit >= 0 &&
                is_exit_of(system, room, static_cast<uint32_t>(exit)))
                ai.target_cell = static_cast<uint32_t>(exit);
        }
        // Patrol steps add to this counter too. At 100, a target that is an exit of this room is
        // kept and all avoided cells are forgotten; any other target is dropped, and of the
        // avoided cells only this room's exits stay.
        if (++ai.miss_count >= 100) {
            ai.miss_count = 0;
            if (ai.target_cell != kNoTargetCell && is_exit_of(system, room, ai.target_cell)) {
                ai.avoid_cells.clear();
            } else {
                ai.target_cell = kNoTargetCell;
                std::erase_if(ai.avoid_cells, [&](int32_t c) {
                    return c < 0 || !is_exit_of(system, room, static_cast<uint32_t>(c));
                });
            }
        }
        if (exit_step(orders, enemy, q.mode, room)) return acted();
        return finish();
    }

    int32_t tail(int32_t old_wander) { return room == kNoRoom ? corridor_tail() : room_tail(old_wander); }

    // Step 15: a patrol from quadrant to quadrant of the room; -1 when it stepped,
    // 0 when the think goes on to the tail.
    int32_t patrol() {
        const system_t* system = enemy.system;
        const stratum::floor_t* floor = system != nullptr ? system->floor : nullptr;
        if (floor == nullptr) return 0;
        const auto& trail = ai.trail;
        bool start = false;
        // A patrol starts on coming in from a corridor. When the head of the trail already lies in
        // this room, the next cell decides; a trail of one cell starts nothing.
        if (trail.size() >= 2) {
            int32_t r = room_of_index(system, trail[0]);
            if (r == room) r = room_of_index(system, trail[1]);
            start = r == kNoRoom;
        } else if (trail.empty()) {
            start = ai.wander_dir == 0;
        }
        if (start) {
            // The size counts thinks and the sign chosen below gives the sense of turning. With n
            // = 1 the countdown reaches 0 in this same think, so no patrol step is made and the
            // tail takes over.
            const int32_t n = enemy.data() != nullptr && (enemy.data()->raw[72] & 1) != 0
                                  ? 1
                                  : 10 + Xorshift::uniform_int<int32_t>(ai.engine_a, 0, 20);
            ai.wander_dir = data::xorshift64_chance(ai.engine_a, 0.5) ? -n : n;
        }
        if (ai.wander_dir == 0) return 0;
        // A target in another room is stale, and one next to the enemy counts as reached; both
        // make room for the next corner.
        if (ai.target_cell != kNoTargetCell) {
            const stratum::both_edge_t target = index_cell_rect(static_cast<int32_t>(ai.target_cell));
            if (room_of_index(system, static_cast<int32_t>(ai.target_cell)) != room ||
                stratum::areas_adjacent(enemy.area(), target))
                ai.target_cell = kNoTargetCell;
        }
        if (ai.target_cell == kNoTargetCell) {
            const stratum::both_edge_t r = floor->stratum_room_area(room);
            const int32_t x0 = r.begin.x, y0 = r.begin.z, x1 = r.end.x, y1 = r.end.z;
            const int32_t w = x1 - x0, h = y1 - y0;
            const int32_t cx = x0 + w / 2, cy = y0 + h / 2;
            // The signs name the enemy's quarter. One is flipped, then sy picks the column and sx
            // the row, which gives the next quarter. From top left (-1,-1) a positive wander_dir
            // makes sy 1: the target is top right, then bottom right, bottom left and top left
            // again, clockwise. A negative one goes round the other way.
            int32_t sx = enemy.left() >= cx ? 1 : -1;
            int32_t sy = enemy.top() >= cy ? 1 : -1;
            if (ai.wander_dir > 0)
                sy = -sy;
            else
                sx = -sx;
            const int32_t d1 = Xorshift::uniform_int<int32_t>(ai.engine_a, -1, 1);
            const int32_t d2 = Xorshift::uniform_int<int32_t>(ai.engine_a, -1, 1);
            // Quarter points of the room: x0 = 10 and w = 8 give 12 or 16 before the shift. In a
            // narrow room the shift can lead outside: with w = 3 the left point is 10, and a shift
            // of -1 gives 9, which the clamp brings back to 10.
            int32_t tx = x0 + (sy >= 0 ? 3 * w : w) / 4 + d1;
            int32_t ty = y0 + (sx >= 0 ? 3 * h : h) / 4 + d2;
            tx = tx < cx ? std::max(tx, x0) : std::min(tx, x1 - 1);
            ty = ty < cy ? std::max(ty, y0) : std::min(ty, y1 - 1);
            const bool inside = tx >= 0 && ty >= 0 && tx < stratum::grid_width && ty < stratum::grid_height;
            ai.target_cell =
                inside ? static_cast<uint32_t>(stratum::cell_to_grid_no({tx, ty})) : kNoTargetCell;
        }
        ai.wander_dir += ai.wander_dir <= 0 ? 1 : -1;
        uint32_t remembered = ai.target_cell;
        // The countdown has run out: target, misses and avoided cells are cleared, so the tail
        // looks for an exit afresh.
        if (remembered != kNoTargetCell && ai.wander_dir == 0) {
            ai.miss_count = 0;
            ai.target_cell = kNoTargetCell;
            ai.avoid_cells.clear();
            remembered = kNoTargetCell;
        }
        if (remembered != kNoTargetCell) {
            const stratum::cell_t cell = stratum::grid_no_to_cell(static_cast<stratum::grid_no>(remembered));
            const bool r = approach_cell(orders, enemy, q.mode, 0, 1, cell);
            // Puts the corner back whatever approach_cell left there, so the next think heads for
            // the same one.
            ai.target_cell = remembered;
            if (r) {
                set_chase_timer(room, 0, 2);
                ++ai.miss_count;
                return -1;
            }
        }
        if (ai.wander_dir == 0 || remembered == kNoTargetCell) set_chase_timer(room, 0, 2);
        return 0;
    }

    int32_t run() {
        approach = !keeps_away();
        alert = enemy.system != nullptr && enemy.system->floor_event.alert != nullptr;
        eval_mode = (enemy.flags() & unit::kTypeRankEnemy) != 0 && q.pass == 2 ? 3 : 2;

        // 4: an approaching enemy weighs its skills before it moves.
        if (q.may_use_skills && q.pass >= 1 && has_allowed_action(enemy)) {
            bool go = true;
            // With turn_skip_b set, an extra action may use skills only if a passive of kind 27
            // has a first parameter of 0 or less.
            if (q.mode == 2 && ai.turn_skip_b != 0) {
                bool quick = false;
                for (const auto& [record, count] : enemy.passive_effects_of(27)) {
                    (void)count;
                    if (record->parameter(0) <= 0) quick = true;
                }
                go = quick;
            }
            if (go) {
                if (approach) {
                    if (const int32_t r = choose(); r != 0) return r;
                } else {
                    deferred = true;
                }
            }
        }
        // Ends in finish rather than 0, so that an enemy which put off its skills and cannot move
        // still gets to use them.
        if (!q.may_move || extra_action_of(enemy) != 0 || !can_act(enemy)) return finish();
        // Movement belongs to pass 2; before it, skills that were put off stay unused as well.
        if (q.pass < 2) return 0;

        // 9, 10: what the enemy perceives.
        room = unit_room(enemy);
        sees = in_reach(enemy, player, room, sight_margin(sight));
        perceive();
        const int32_t old_wander = ai.wander_timer;
        if (aware)
            ai.wander_timer = 2;
        else if (ai.wander_timer != 0)
            --ai.wander_timer;

        // 11: a blind enemy gropes forward.
        if (sight.blind) {
            std::vector<neighbour_cell_t> cells;
            if (room != kNoRoom) {
                cells = shuffled_neighbour_cells(enemy);
                // The partition is stable: the cell ahead comes first and the others keep their
                // shuffled order.
                std::stable_partition(cells.begin(), cells.end(),
                                      [&](const neighbour_cell_t& c) { return c.direction == enemy.dir(); });
            } else {
                cells.push_back(neighbour_cell(enemy.area().begin, enemy.dir()));
            }
            if (try_cells(orders, enemy, q.mode, cells)) return -1;
            return tail(old_wander);
        }

        // 12, 13: keeping distance and the thief's escape.
        if ((aware || alert) && enemy.data() != nullptr && (enemy.data()->raw[70] & 0x10) != 0)
            keep_distance();
        if (aware || alert) {
            if (approach) {
                ai.steal_cooldown = 0;
            } else if (ai.steal_cooldown > 0) {
                --ai.steal_cooldown;
                // At least 2, so that when the escape step fails, step 14 can take one off, try
                // the flight and still leave 1. Only an alert without awareness resets it to 0
                // there.
                ai.chase_timer = std::max(ai.chase_timer, 2);
                if (room == kNoRoom)
                    ai.steal_cooldown = 0;
                else if (escape_exit_step(orders, enemy, q.mode, room, player))
                    return -1;
            }
        }

        // 14: the chase timer.
        if (alert) {
            // An aware enemy gets at least 1 and so tries its chase or flight in this think: 0
            // becomes 1, -3 becomes 3. An unaware one skips that and goes on to the tail.
            ai.chase_timer = aware ? std::max(std::abs(ai.chase_timer), 1) : 0;
        } else if (ai.chase_timer == 0 && ai.wander_dir == 0) {
            set_chase_timer(room, aware ? 1 : -1, 1);
        } else if (ai.wake && aware) {
            set_chase_timer(room, 1, 1);
        } else if (approach && ai.chase_timer < 3) {
            if (room != kNoRoom && perceives_in(room) && !sight.blind)
                ai.chase_timer = kChaseInRoom;
            else if (aware)
                ai.chase_timer = 1;
        }
        ai.wake = false;
        if (ai.chase_timer > 0) {
            --ai.chase_timer;
            // When neither chase nor flight finds a step, the think goes on below with the timer
            // already reduced.
            if (approach) {
                if (chase()) return acted();
            } else if (flee_from_party(orders, enemy, q.mode, player)) {
                return acted();
            }
        }

        // 15: the room patrol.
        if (room != kNoRoom && !alert) {
            if (patrol() < 0) return -1;
        } else {
            // Ends a running patrol, so that its remaining count is not resumed in the next room.
            ai.wander_dir = 0;
        }
        return tail(old_wander);
    }
};

}  // namespace

int32_t unit_room(const unit::unit_t& unit) {
    // A unit larger than one cell is counted where its top-left cell lies.
    if (unit.system == nullptr || unit.system->floor == nullptr) return kNoRoom;
    return unit.system->floor->room_index_at(unit.area().begin);
}

int32_t extra_action_of(unit::unit_t& unit) {
    return unit.turn_skip_state();
}

int32_t think(const think_request_t& request) {
    // Advanced before any test, so a call without a unit counts too.
    ++logic_serial;
    if (request.unit == nullptr) return 0;
    if (dynamic_cast<unit::enemy_unit_t*>(request.unit) != nullptr) return think_enemy(request);
    if (dynamic_cast<unit::valet_unit_t*>(request.unit) != nullptr) return think_valet(request);
    return 0;
}

int32_t think_enemy(const think_request_t& request) {
    if (request.unit == nullptr || request.player == nullptr || request.orders == nullptr) return 0;
    if (dynamic_cast<unit::enemy_unit_t*>(request.unit) == nullptr) return 0;
    // Held here for the whole run, because the state keeps only a reference to it.
    const std::shared_ptr<ai_t> ai = request.unit->get_ai();
    enemy_think_t state{request, *request.unit, *request.player, *request.orders, *ai, request.unit->sight()};
    return state.run();
}

}  // namespace quenlow::battle::logic
