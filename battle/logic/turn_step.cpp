#include "battle/logic/turn_step.h"

#include <algorithm>
#include <map>
#include <span>
#include <typeinfo>

#include "battle/base/logic_records.h"
#include "battle/base/logic_serial.h"
#include "battle/base/system.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/player_commands.h"
#include "battle/logic/skill_executor.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/game_data.h"
#include "data/record_types.h"
#include "olib/float_utils.h"
#include "olib/log.h"

namespace quenlow::battle::logic {

namespace {

constexpr uint32_t kFragile = 0x00004000;
constexpr uint32_t kInert = 0x00020000;

uint32_t data_flags(const unit::unit_t& u) {
    return u.data() != nullptr ? u.data()->unit_flags() : 0;
}
// The class itself is tried first: the cast walks the class tree by name, and each
// run of a stage asks it of every unit.
bool is_valet(const unit::unit_t& u) {
    return typeid(u) == typeid(unit::valet_unit_t) || dynamic_cast<const unit::valet_unit_t*>(&u) != nullptr;
}
bool is_enemy(const unit::unit_t& u) {
    return typeid(u) == typeid(unit::enemy_unit_t) || dynamic_cast<const unit::enemy_unit_t*>(&u) != nullptr;
}
bool in_group(const unit::unit_t& u, int32_t stage) {
    return stage <= 1 ? is_valet(u) : is_enemy(u);
}

// The end-of-turn record: it counts the turn when it closes, also when a step
// throws (the order list is then dropped with the exception).
struct turn_scope_t {
    system_t* system;
    act::order_list_t* orders;
    bool count_turn = true;         // the turn counts for step_count
    bool count_player_turn = true;  // the turn counts for turn_number
    bool closed = false;

    turn_scope_t(system_t& s, act::order_list_t& list) : system(&s), orders(&list) {}
    turn_scope_t(const turn_scope_t&) = delete;
    turn_scope_t& operator=(const turn_scope_t&) = delete;
    ~turn_scope_t() {
        if (!closed) count();
    }
    void count() {
        closed = true;
        if (count_turn) ++system->step_count;
        if (count_player_turn) {
            ++system->turn_number;
            clear_player_command(*system);
        }
    }
    void close() {
        count();
        orders->push_back(make_turnend_order(count_turn, count_player_turn));
    }
};

// The ids of the units that acted in this step, sorted.
class id_set_t {
public:
    void insert(int32_t id) {
        const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
        if (it == ids_.end() || *it != id) ids_.insert(it, id);
    }
    void erase(int32_t id) {
        const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
        if (it != ids_.end() && *it == id) ids_.erase(it);
    }
    size_t size() const { return ids_.size(); }
    bool contains(int32_t id) const { return std::binary_search(ids_.begin(), ids_.end(), id); }

private:
    std::vector<int32_t> ids_;
};

// The state of one turn, shared by the NPC turns.
struct turn_state_t {
    system_t& system;
    std::shared_ptr<unit::unit_t> commanding;
    act::order_list_t orders;
    id_set_t acted_set;
    std::weak_ptr<unit::unit_t> current_actor;
    std::weak_ptr<unit::unit_t> last_actor;
    std::shared_ptr<act::action_t> action;
    bool enemy_reacted = false;  // an enemy's queued use ran and no NPC has thought since
    bool stop = false;
    int32_t sight_refresh = 0;  // -1: the player's sight waits for a refresh

    unit::unit_t* subject() { return last_actor.lock().get(); }
    // The current actor's id, 0 when it is gone.
    int32_t current_actor_id() {
        const auto actor = current_actor.lock();
        return actor ? actor->id : 0;
    }
};

std::shared_ptr<unit::unit_t> shared_of(unit::unit_t& u) {
    return std::static_pointer_cast<unit::unit_t>(u.shared_from_this());
}

// The cell number of a unit's cell, -1 outside the grid.
int32_t cell_number_of(const unit::unit_t& u) {
    const stratum::cell_t c = u.area().begin;
    if (static_cast<uint32_t>(c.x) >= static_cast<uint32_t>(stratum::grid_width) ||
        static_cast<uint32_t>(c.z) >= static_cast<uint32_t>(stratum::grid_height))
        return -1;
    return static_cast<int32_t>(stratum::cell_to_grid_no(c));
}

// The player's nearby-unit scan from its cell, into the command's action when it
// stored one; the refresh is then done.
void refresh_sight(turn_state_t& s) {
    const auto player = s.system.get_active_player();
    if (!player) return;
    const auto& services = turn_services();
    const int32_t cell = cell_number_of(*player);
    if (s.action) {
        if (services.scan_nearby_units_in_action)
            services.scan_nearby_units_in_action(*s.action, *player, cell, player->sight(), false, true);
    } else if (services.scan_nearby_units) {
        services.scan_nearby_units(s.orders, *player, cell, player->sight(), false, true);
    }
    s.sight_refresh = 0;
}

// One NPC's turn through the battle system: the NPC becomes the current actor, or
// the unit a pending summon brought in before it; an acting or passing NPC counts as
// acted in this step, and the enemy's reaction is then behind it.
npc_turn_result_t npc_turn(turn_state_t& s, unit::unit_t& u, int32_t mode, int32_t pass, bool flag,
                           bool may_move = true) {
    s.current_actor = shared_of(u);
    const npc_turn_result_t r = turn_services().act_in_stage(s.orders, u, mode, pass, flag, may_move,
                                                             s.enemy_reacted, s.action.get());
    if (r.summoned) s.current_actor = r.summoned;
    if (r.code != 0) {
        s.enemy_reacted = false;
        s.acted_set.insert(u.id);
        u.mark_turn_standing();
    }
    if (r.code > 0) s.last_actor = s.current_actor;
    if (r.stop) s.stop = true;
    if (r.moved_report == -1) s.sight_refresh = -1;
    if (r.moved_report == 1) s.sight_refresh = 0;
    if (r.code > 0 && s.sight_refresh == -1) refresh_sight(s);
    return r;
}

// Carries out a counter request; true when a use ran.
void counter_act(turn_state_t& s, unit::unit_t& u, unit::unit_t& t, const info::skillinf_t* skill,
                 int32_t message, int32_t stage, bool immediate) {
    if (skill == nullptr) skill = u.normal_attack().skill;
    const counter_aim_t aim = aim_counter(u, t, skill);
    if (aim.skill == nullptr) return;
    skill_use_t use(aim.skill, 0, shared_of(t), 1);
    use.message_id = message;
    const uint8_t turned = aim.dir != u.dir() ? 1 : 0;
    u.set_dir(aim.dir);
    if ((u.flags() & unit::kTypePlayer) != 0) {
        reset_player_use_state(dynamic_cast<unit::player_unit_t*>(&u));
        execute_skill_use(s.orders, u, use, nullptr, nullptr, turned);
        return;
    }
    const skill_use_flags_t flags = skill_use_flags_t::init(u, use);
    execute_skill_use(s.orders, u, use, &flags, nullptr, turned);
    if (is_valet(u) && stage >= 2) u.get_ai()->acted_this_turn = 0;
    if (is_enemy(u) && (immediate || stage <= 1)) {
        u.get_ai()->acted_this_turn = 0;
        s.enemy_reacted = true;
    }
}

void serve_counters(turn_state_t& s, int32_t stage) {
    while (!s.system.counter_queue.empty()) {
        std::unique_ptr<counter_request_t> request = std::move(s.system.counter_queue.front());
        s.system.counter_queue.pop_front();
        auto u = request->actor.lock();
        auto t = request->target.lock();
        if (!u || !t) continue;
        counter_act(s, *u, *t, request->skill, request->message, stage, false);
    }
}

// The queue is drained in place: a priority turn that sights another fragile NPC
// queues it here, and it takes its turn in this same drain. A woken NPC answers where
// it stands.
void run_priority_turns(turn_state_t& s) {
    if (!s.system.priority_turns) return;
    const auto& services = turn_services();
    while (s.system.priority_turns && !s.system.priority_turns->empty()) {
        const int32_t id = s.system.priority_turns->front();
        s.system.priority_turns->pop_front();
        const auto it = s.system.units.find(id);
        if (it == s.system.units.end() || !it->second || !is_npc(*it->second)) continue;
        if ((data_flags(*it->second) & kFragile) == 0 || !services.act_in_stage) continue;
        npc_turn(s, *it->second, 0, 1, true, false);
    }
    s.system.priority_turns.reset();
}

// Pass 4 of a fast stage: the units it resets may act once more. False when none was.
bool reset_fast_units(turn_state_t& s, int32_t stage) {
    bool any = false;
    for (const auto& [id, u] : s.system.units) {
        if (!u || !in_group(*u, stage)) continue;
        const int32_t tri = u->kind27_tri_state();
        auto ai = u->get_ai();
        if (tri == 0 || ai->acted_this_turn != 0 || (tri < 0 && ai->turn_done() != 0)) continue;
        ++logic_serial;
        const uint8_t passed_once = ai->turn_skip_b;
        ai->reset();
        ai->turn_skip_b = passed_once;
        s.acted_set.erase(id);
        u->mark_turn_standing();
        any = true;
    }
    if (any) (stage == 1 ? s.system.valet_turn_start_due : s.system.enemy_turn_start_due) = 1;
    return any;
}

// The speed test of a fast stage: a quick unit passes; a slow one is put on the
// slow list, which takes only its turn HP effects.
bool is_quick_in_stage(std::vector<std::shared_ptr<unit::unit_t>>& slow,
                       const std::shared_ptr<unit::unit_t>& u) {
    const int32_t s = u->kind27_tri_state();
    if (s < 0) slow.push_back(u);
    return s > 0;
}

void group_turn_start(turn_state_t& s, int32_t stage, bool short_entry) {
    uint8_t& due = stage <= 1 ? s.system.valet_turn_start_due : s.system.enemy_turn_start_due;
    if (due == 0) return;
    due = 0;
    const bool fast = stage == 1 || stage == 3;
    std::vector<std::shared_ptr<unit::unit_t>> gathered, slow;
    for (const auto& [id, u] : s.system.units) {
        if (!u || !in_group(*u, stage)) continue;
        if (stage >= 2 && (data_flags(*u) & kInert) != 0) continue;
        if (u->get_ai()->excluded() != 0) continue;
        if (fast && !is_quick_in_stage(slow, u)) continue;
        gathered.push_back(u);
    }
    const auto& services = turn_services();
    for (const auto& u : gathered) {
        if (stage <= 1) {
            if (services.valet_turn_start) services.valet_turn_start(s.orders, *u, short_entry, s.subject());
        } else if (services.enemy_turn_start) {
            services.enemy_turn_start(s.orders, *u, s.subject());
        }
    }
    for (const auto& u : slow)
        if (services.slow_hp_effects) services.slow_hp_effects(s.orders, *u, s.subject());
}

// The turn's own reading of the units: asking a unit's skip state settles its
// record (unit_t::turn_skip_state).
struct settling_reader_t {
    const logic::ai_t& record(unit::unit_t& u) const { return u.ai_record(); }
    int32_t extra_action(unit::unit_t& u) const { return u.ai_record().extra_action(); }
    int32_t skip_state(unit::unit_t& u) const { return u.turn_skip_state(); }
};

// Whether a unit of the stage's side is to act, the acted set aside; `asked` tells
// whether the answer asked the unit's passives (the extra action's), which change
// unmarked. The side's units keep their log in the AI record: a skip state of 0 is
// answered there, without the passive lookup.
template <class Reader>
bool stands_to_act(unit::unit_t& u, bool continuation, bool& asked, Reader&& reader) {
    asked = false;
    if ((data_flags(u) & kInert) != 0) return false;
    if ((u.party_flags() & unit::kTypePlayer) == 0) {
        const logic::ai_t& ai = reader.record(u);
        if (continuation && (ai.turn_done() != 0 || ai.turn_skip_a() != 0)) return false;
        if (ai.excluded() != 0 && u.hostile_flags() != 0) return false;
    }
    if ((u.party_flags() & unit::kTypeValet) == 0 && reader.extra_action(u) != 0) {
        asked = true;
        if (reader.skip_state(u) < 0) return false;
    }
    return true;
}

// The units of each side in map order, each with whether it is to act. A unit is
// read again only when the turn marks name it or its AI record (or when its answer
// asked its passives); the whole map only after the map changed: until then the map
// holds every unit listed here. A unit's class, which puts it on a side, never
// changes.
class turn_standings_t {
public:
    struct entry_t {
        int32_t id = 0;
        unit::unit_t* unit = nullptr;
        const void* record = nullptr;  // its AI record as last read
        bool listed = false;           // to act, as last read
        bool marked = true;            // to be read again
        bool asked = false;            // its answer asked its passives
    };
    struct roster_t {
        std::vector<entry_t> entries;  // map order
        std::vector<uint32_t> marked;  // places to read again
        std::vector<uint32_t> asked;   // places whose answer asked the passives
        size_t listed = 0;
        bool fresh = true;  // read whole since the map changed
    };

    turn_standings_t() : reader_(turn_marks().open()) {}
    turn_standings_t(const turn_standings_t&) = delete;
    turn_standings_t& operator=(const turn_standings_t&) = delete;
    ~turn_standings_t() { turn_marks().close(); }

    // The stage's roster, read again where it may have changed; `changed` gets the
    // places whose standing may have changed since the roster's last read, `fresh`
    // whether the roster was read whole.
    roster_t& read(turn_state_t& s, int32_t stage, bool continuation, std::vector<uint32_t>& changed,
                   bool& fresh) {
        const system_t& system = s.system;
        if (!read_ || version_ != system.units.version()) {
            build(system);
        } else {
            take_marks([this](roster_t& r, uint32_t place) { mark(r, place); });
        }
        roster_t& roster = stage <= 1 ? valets_ : enemies_;
        for (const uint32_t place : roster.asked) mark(roster, place);
        roster.asked.clear();
        changed.clear();
        // The marked places are read in map order, as a whole listing reads them:
        // an answer that asked the passives may write a record shared with another
        // unit (the extra action is reset on reading), which a unit further on then
        // reads in this same pass, and one before it only in the next.
        todo_.swap(roster.marked);
        roster.marked.clear();
        std::sort(todo_.begin(), todo_.end());
        for (size_t i = 0; i < todo_.size(); ++i) {
            const uint32_t place = todo_[i];
            entry_t& e = roster.entries[place];
            e.marked = false;
            const bool was = e.listed;
            e.listed = stands_to_act(*e.unit, continuation, e.asked, settling_reader_t{}) &&
                       !s.acted_set.contains(e.id);
            if (e.asked) {
                roster.asked.push_back(place);
                take_marks([&](roster_t& r, uint32_t at) {
                    entry_t& m = r.entries[at];
                    if (&r != &roster || at <= place || m.marked) return mark(r, at);
                    m.marked = true;
                    todo_.insert(
                        std::upper_bound(todo_.begin() + static_cast<std::ptrdiff_t>(i) + 1, todo_.end(), at),
                        at);
                });
            }
            if (e.unit->ai().get() != e.record) note_record(roster, place);
            if (was != e.listed) {
                if (e.listed)
                    ++roster.listed;
                else
                    --roster.listed;
            }
            if (was || e.listed) changed.push_back(place);
        }
        todo_.clear();
        fresh = roster.fresh;
        roster.fresh = false;
        return roster;
    }

private:
    struct record_place_t {
        const void* record;
        uint8_t side;
        uint32_t place;
    };
    static bool by_record(const record_place_t& a, const record_place_t& b) {
        return std::less<const void*>()(a.record, b.record);
    }
    uint8_t side_of(const roster_t& roster) const { return &roster == &valets_ ? 0 : 1; }

    void build(const system_t& system) {
        for (roster_t* roster : {&valets_, &enemies_}) {
            roster->entries.clear();
            roster->marked.clear();
            roster->asked.clear();
            roster->listed = 0;
            roster->fresh = true;
        }
        records_.clear();
        for (const auto& [id, u] : system.units) {
            if (!u) continue;
            for (roster_t* roster : {&valets_, &enemies_}) {
                if (!in_group(*u, roster == &valets_ ? 0 : 2)) continue;
                const uint32_t place = static_cast<uint32_t>(roster->entries.size());
                roster->entries.push_back({id, u.get(), u->ai().get()});
                roster->marked.push_back(place);
                if (u->ai()) records_.push_back({u->ai().get(), side_of(*roster), place});
            }
        }
        std::sort(records_.begin(), records_.end(), by_record);
        // The marks so far are read with the whole map.
        turn_marks().take(
            reader_, [](int32_t) {}, [](const void*) {});
        version_ = system.units.version();
        read_ = true;
    }
    void mark(roster_t& roster, uint32_t place) {
        entry_t& e = roster.entries[place];
        if (e.marked) return;
        e.marked = true;
        roster.marked.push_back(place);
    }
    // Hands each roster place the marks name since the last take to `each(roster, place)`.
    template <class Each>
    void take_marks(Each&& each) {
        turn_marks().take(
            reader_,
            [&](int32_t id) {
                for (roster_t* roster : {&valets_, &enemies_}) {
                    const auto it = std::lower_bound(roster->entries.begin(), roster->entries.end(), id,
                                                     [](const entry_t& e, int32_t v) { return e.id < v; });
                    if (it != roster->entries.end() && it->id == id)
                        each(*roster, static_cast<uint32_t>(it - roster->entries.begin()));
                }
            },
            [&](const void* record) {
                const auto [from, to] = std::equal_range(records_.begin(), records_.end(),
                                                         record_place_t{record, 0, 0}, by_record);
                for (auto it = from; it != to; ++it) each(it->side == 0 ? valets_ : enemies_, it->place);
            });
    }
    // A unit's AI record is made on first need: the marks then name a record the
    // roster must find. The place of a record the unit no longer has stays: it only
    // reads the unit again.
    void note_record(roster_t& roster, uint32_t place) {
        entry_t& e = roster.entries[place];
        e.record = e.unit->ai().get();
        if (e.record == nullptr) return;
        const record_place_t at{e.record, side_of(roster), place};
        records_.insert(std::upper_bound(records_.begin(), records_.end(), at, by_record), at);
    }

    turn_marks_t::reader_t reader_;
    bool read_ = false;
    uint64_t version_ = 0;
    roster_t valets_, enemies_;
    std::vector<record_place_t> records_;  // by record
    std::vector<uint32_t> todo_;           // the places a read walks, in map order
};

// The listed units of a roster, in map order (`out`'s storage reused across runs).
void list_of(const turn_standings_t::roster_t& roster, std::vector<unit::unit_t*>& out) {
    out.clear();
    for (const turn_standings_t::entry_t& e : roster.entries)
        if (e.listed) out.push_back(e.unit);
}

// A unit of a run's to-act list stays alive to the end of the run even when the
// map lets go of it: the walk and the queued uses after it may still meet it, as a
// unit off the map rather than a freed one.
class listed_unit_keeper_t {
public:
    using listed_t = std::function<bool(const unit::unit_t*)>;
    listed_unit_keeper_t(unit_map_t& units, listed_t listed) : units_(units), listed_(std::move(listed)) {
        previous_ = units_.set_release_hook([this](std::shared_ptr<unit::unit_t>& gone) {
            if (listed_(gone.get())) held_.push_back(gone);
            if (previous_) previous_(gone);
        });
    }
    listed_unit_keeper_t(const listed_unit_keeper_t&) = delete;
    listed_unit_keeper_t& operator=(const listed_unit_keeper_t&) = delete;
    ~listed_unit_keeper_t() { units_.set_release_hook(std::move(previous_)); }
    // The run is over: what it held goes.
    void end_run() { held_.clear(); }

private:
    unit_map_t& units_;
    listed_t listed_;
    unit_map_t::release_hook_t previous_;
    std::vector<std::shared_ptr<unit::unit_t>> held_;
};

// Sorts the list through the turn order service, which takes shared units.
void order_through_service(std::vector<unit::unit_t*>& candidates, bool enemies, unit::unit_t& commanding,
                           int32_t room) {
    std::vector<std::shared_ptr<unit::unit_t>> shared;
    shared.reserve(candidates.size());
    for (unit::unit_t* u : candidates) shared.push_back(shared_of(*u));
    turn_services().sort_to_act_list(shared, enemies, commanding, room);
    for (size_t i = 0; i < shared.size(); ++i) candidates[i] = shared[i].get();
}

// The extra actions of the AI records as a read found them: reading a unit's may
// settle it, and a record shared by several units then answers by the reading order.
using extra_actions_t = std::map<const logic::ai_t*, int32_t>;
void save_extra_actions(const system_t& system, extra_actions_t& out) {
    out.clear();
    for (const auto& [id, u] : system.units)
        if (u && u->ai()) out.emplace(u->ai().get(), u->ai()->extra_action());
}

// A reading that settles a copy of the extra actions, taken where the roster's read
// started, in place of the records: what the check reads, it leaves as it was. A
// unit without an AI record reads as a fresh one, which its first read would make.
class copy_reader_t {
public:
    explicit copy_reader_t(const extra_actions_t& found) : values_(found) {}
    const logic::ai_t& record(unit::unit_t& u) const {
        static const logic::ai_t fresh;
        return u.ai() ? *u.ai() : fresh;
    }
    int32_t extra_action(unit::unit_t& u) { return value(u); }
    int32_t skip_state(unit::unit_t& u) {
        int32_t& stored = value(u);
        stored = u.turn_skip_state_of(stored);
        return stored;
    }

private:
    int32_t& value(unit::unit_t& u) {
        const logic::ai_t& r = record(u);
        return values_.try_emplace(&r, r.extra_action()).first->second;
    }
    extra_actions_t values_;
};

// The checking of the kept order (tests): the units listed afresh, every unit read
// as the roster reads it, sorted by the turn order service, against the kept walk.
// The whole listing starts where the read started (`before`), on a copy, so that it
// answers as the read did and changes nothing the game reads.
void check_kept_order(turn_state_t& s, const to_act_memory_t& kept, const turn_standings_t::roster_t& roster,
                      bool continuation, int32_t room, const extra_actions_t& before) {
    std::vector<unit::unit_t*> walked, fresh;
    for (size_t at = 0; unit::unit_t* u = kept.next(at);) walked.push_back(u);
    copy_reader_t reader(before);
    for (const turn_standings_t::entry_t& e : roster.entries) {
        bool asked = false;
        if (stands_to_act(*e.unit, continuation, asked, reader) && !s.acted_set.contains(e.id))
            fresh.push_back(e.unit);
    }
    if (fresh.size() >= 2 && turn_services().sort_to_act_list)
        order_through_service(fresh, true, *s.commanding, room);
    turn_services().check_kept_order(walked, fresh);
}

// One NPC's turn with the think mode of the stage, and its follow-up turns; true
// when the order list grew past the mark (or the stop flag is set), which ends the
// walk over the to-act list.
bool npc_turn_in_stage(turn_state_t& s, unit::unit_t& u, const schedule_entry_t& entry, size_t list_size) {
    const auto& services = turn_services();
    if (!services.act_in_stage) return false;
    const bool fast = entry.stage == 1 || entry.stage == 3;
    const int32_t mode = fast ? 2 : u.kind27_tri_state() != 0 ? 1 : 0;
    const auto run = [&](int32_t pass, bool flag) { return npc_turn(s, u, mode, pass, flag).code; };
    const int32_t code = run(entry.pass, true);
    const bool grown = s.orders.size() != list_size;
    if (code == 1 && unit::unit_is_alive(u) && u.has_passive_effect(127) && s.action && services.follows_up &&
        services.follows_up(u, *s.action)) {
        const size_t before = s.orders.size();
        run(entry.pass, true);
        if (s.orders.size() != before) return true;
    } else if (code == 2 && unit::unit_is_alive(u)) {
        const size_t before = s.orders.size();
        run(2, false);
        if (s.orders.size() != before) return true;
    }
    return grown || s.stop;
}

// How often one entry may run in a row. Every run that repeats it has made an
// NPC act or show something, so a sound turn stays far below this; an AI that keeps
// adding orders without counting as acted would otherwise hold the turn forever.
size_t entry_run_limit(const system_t& system) {
    return 2 * system.units.size() + 16;
}

// Walks the schedule; false when the stop flag ended it.
bool run_schedule(turn_state_t& s, turn_scope_t& scope, std::span<const schedule_entry_t> schedule,
                  bool continuation) {
    const auto& services = turn_services();
    const bool short_schedule = schedule.data() == short_turn_schedule;
    // A stage runs again after every NPC that showed something: the kept order spares
    // each run a sort of the whole list.
    const std::unique_ptr<to_act_memory_t> kept =
        services.make_to_act_memory ? services.make_to_act_memory() : nullptr;
    size_t runs = 0;  // of the current entry
    turn_standings_t rosters;
    std::vector<uint32_t> changed;
    std::vector<to_act_memory_t::change_t> changes;
    std::vector<unit::unit_t*> candidates;
    candidates.reserve(s.system.units.size());
    extra_actions_t extra_actions;  // for check_kept_order only
    bool walk_kept = false;         // this run walks the kept order, not `candidates`
    listed_unit_keeper_t hold(s.system.units, [&](const unit::unit_t* gone) {
        return walk_kept ? kept->lists(gone)
                         : std::find(candidates.begin(), candidates.end(), gone) != candidates.end();
    });
    for (size_t i = 0; i < schedule.size();) {
        const schedule_entry_t& entry = schedule[i];
        candidates.clear();  // the last run's list holds none of its units past the run
        walk_kept = false;
        hold.end_run();
        if (++runs > entry_run_limit(s.system)) {
            WriteLogLine("turn step: entry (%d, %d) ran %zu times; going on with the next", entry.pass,
                         entry.stage, runs - 1);
            runs = 0;
            ++i;
            continue;
        }
        if (s.enemy_reacted && entry.stage >= 2) s.enemy_reacted = false;
        run_priority_turns(s);
        if (services.battle_decided ? services.battle_decided() : data::get_result_section().result != -1)
            return true;
        if (s.stop) {
            scope.count_player_turn = false;
            return false;
        }
        if (entry.pass == 4) {
            runs = 0;
            if (reset_fast_units(s, entry.stage)) {
                ++i;
            } else if (entry.stage == 1) {
                while (++i < schedule.size() && schedule[i].stage == 1) {
                }
            } else {
                return true;
            }
            continue;
        }
        group_turn_start(s, entry.stage, short_schedule);
        bool fresh = false;
        if (services.check_kept_order && kept && entry.stage >= 2)
            save_extra_actions(s.system, extra_actions);
        const turn_standings_t::roster_t& roster = rosters.read(s, entry.stage, continuation, changed, fresh);
        const bool enemies = entry.stage >= 2;
        // The kept order follows the enemies' roster from run to run: a run that
        // reads the roster without it leaves it behind.
        if (roster.listed < 2 && kept && enemies) kept->forget();
        if (roster.listed == 0) {
            runs = 0;
            ++i;
            continue;
        }
        const int32_t room =
            s.system.floor != nullptr ? s.system.floor->room_index_at(s.commanding->area().begin) : -1;
        if (kept && enemies && roster.listed >= 2 && !fresh) {
            changes.clear();
            for (const uint32_t place : changed)
                changes.push_back({roster.entries[place].unit, roster.entries[place].listed});
            walk_kept = kept->update(changes, *s.commanding, room);
        }
        if (walk_kept) {
            if (services.check_kept_order)
                check_kept_order(s, *kept, roster, continuation, room, extra_actions);
        } else {
            list_of(roster, candidates);
            if (candidates.size() >= 2 && kept)
                kept->order(candidates, enemies, *s.commanding, room);
            else if (candidates.size() >= 2 && services.sort_to_act_list)
                order_through_service(candidates, enemies, *s.commanding, room);
        }
        const size_t list_size = s.orders.size();
        const size_t acted_size = s.acted_set.size();
        s.system.counter_queue.clear();
        size_t at = 0;
        const auto next = [&]() -> unit::unit_t* {
            if (walk_kept) return kept->next(at);
            return at < candidates.size() ? candidates[at++] : nullptr;
        };
        while (unit::unit_t* u = next()) {
            if (u->system == nullptr) continue;
            if (npc_turn_in_stage(s, *u, entry, list_size)) break;
        }
        serve_counters(s, entry.stage);
        if (s.stop) {
            scope.count_player_turn = false;
            return false;
        }
        if (s.system.priority_turns || s.orders.size() != list_size || s.acted_set.size() != acted_size)
            continue;
        runs = 0;
        ++i;
    }
    return true;
}

// Enemies of the floor that count against the reinforcement limit.
int32_t living_enemy_count(const system_t& system) {
    int32_t count = 0;
    for (const auto& [id, u] : system.units)
        if (u && u->hostile_flags() != 0 && (data_flags(*u) & kInert) == 0 && unit::unit_is_alive(*u))
            ++count;
    return count;
}

// Reinforcements every few turns while the floor has fewer enemies than its limit;
// an alert makes them come more often and in greater number.
void reinforce(turn_state_t& s) {
    if (s.system.reinforcement_enabled == 0 || !s.system.floor_reinforcement) return;
    const floor_reinforcement_t rule = *s.system.floor_reinforcement;
    const alert_state_t* alert = s.system.floor_event.alert.get();
    int32_t period = rule.period;
    if (alert != nullptr) {
        if (period <= 0) return;
        period = std::max(1, float_to_i32(static_cast<float>(period) * alert->period_factor));
    }
    if (period <= 0) return;
    uint32_t turn = s.system.turn_number;
    const auto player = s.system.get_active_player();
    if (player && player->kind27_tri_state() != 0) {
        turn /= 2;
        period = std::max(1, period / 2);
    }
    if (turn % static_cast<uint32_t>(period) != 0) return;
    int32_t limit = rule.min;
    if (rule.min < rule.max)
        limit = Xorshift::uniform_int<int32_t>(logic_engine(run_engine::range), rule.min, rule.max);
    if (alert != nullptr) {
        if (limit < 0) return;
        limit = std::max(0, limit + alert->count_bonus);
    }
    if (living_enemy_count(s.system) > limit) return;
    const auto& spawn = turn_services().spawn_enemies_around;
    if (!spawn) return;
    const auto spawned = spawn({stratum::kUnsetCoord, stratum::kUnsetCoord}, 4, 1);
    for (const auto& u : spawned) {
        if (!u) continue;
        auto order = std::make_shared<act::add_unit_actor_t>();
        order->subject = s.current_actor_id();
        order->unit = u;
        order->cell = u->area().begin;
        order->dir = u->dir();
        order->flag = 1;
        s.orders.push_back(std::move(order));
    }
    if (!spawned.empty()) s.sight_refresh = -1;
}

// The alert counts down; at its end the enemies forget what it queued.
void count_down_alert(turn_state_t& s) {
    auto& alert = s.system.floor_event.alert;
    if (!alert) return;
    if (--alert->turns_left > 0) return;
    alert.reset();
    auto shown = std::make_shared<act::show_alert_t>();
    shown->subject = s.current_actor_id();
    shown->shown = false;
    s.orders.push_back(std::move(shown));
    for (const auto& [id, u] : s.system.units)
        if (u && is_enemy(*u)) u->get_log()->alert_queue.clear();
    auto text = plain_text(187);
    std::string line = text ? narrow_text(*text) : std::string();
    if (line.empty()) return;
    auto log = new_text_log_order(std::move(line));
    log->subject = s.current_actor_id();
    s.orders.push_back(std::move(log));
}

// The sight refresh after the reinforcements, its scope addressed to the current actor.
void refresh_sight_for_actor(turn_state_t& s) {
    const auto player = s.system.get_active_player();
    if (!player) return;
    std::vector<int32_t> ids;
    if (const int32_t id = s.current_actor_id(); id != 0) ids.push_back(id);
    const auto& scan = turn_services().scan_nearby_units_for;
    if (scan) scan(s.orders, *player, cell_number_of(*player), player->sight(), false, true, ids);
    s.sight_refresh = 0;
}

// The command's moves are reported; the player's arrival may stop its turn.
bool report_command_moves(turn_state_t& s, std::vector<unit_position_t>& before) {
    const auto& collect = logic_services().collect_moved_units;
    if (!collect) return false;
    const moved_unit_map_t moved = collect(s.system, before);
    if (moved.empty()) return false;
    const auto& services = turn_services();
    int32_t report = 0;
    if (s.action) {
        if (services.report_moved_units_to_action)
            report = services.report_moved_units_to_action(*s.action, moved, true);
    } else if (services.report_moved_units) {
        report = services.report_moved_units(s.orders, moved, true);
    }
    return report == 1 && report_arrival_at_cell(s.orders, *s.commanding);
}

}  // namespace

void clear_player_command(system_t& system) {
    const auto player = system.get_active_player();
    if (!player) return;
    auto pc = player->get_pc();
    pc->last_command_kind = 0;
    pc->last_command_arg = 0;
    pc->last_command_skill = 0;
}

bool report_arrival_at_cell(act::order_list_t& orders, unit::unit_t& unit) {
    const auto& pick_up = turn_services().pick_up_at_cell;
    if (!pick_up) return false;
    const pick_up_result_t result = pick_up(unit);
    const auto item_line = [](int32_t text_id, const unit::litem_t& item) {
        auto text = plain_text(text_id);
        if (!text) return std::string();
        unit::append_lower_name(*text, item);
        return narrow_text(*text);
    };
    for (const auto& item : result.picked) {
        if (!item) continue;
        auto removed = std::make_shared<act::del_unit_actor_t>();
        address_order(*removed, *item, &unit);
        removed->unit_id = item->id;
        orders.push_back(std::move(removed));
        orders.push_back(make_se_speak_order(unit, nullptr, unit, {}, "sb050"));
        orders.push_back(new_text_log_order(item_line(15, *item)));
    }
    for (const auto& item : result.left)
        if (item) orders.push_back(new_text_log_order(item_line(143, *item)));
    return result.stop;
}

counter_aim_t aim_counter(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t* skill) {
    const counter_aim_t none{nullptr, user.dir()};
    const auto& services = turn_services();
    if (!unit::unit_is_alive(user) || !unit::unit_is_alive(target) || user.is_inert_ordinary() ||
        skill == nullptr)
        return none;
    if (!services.skill_allowed_by_passives || !services.skill_allowed_by_passives(user, *skill)) return none;
    const auto reaches = [&](int32_t dir) {
        return services.skill_reaches_unit && services.skill_reaches_unit(user, *skill, target, dir);
    };
    if (((skill->raw[0x54] & 0x10) != 0 && &target == &user) || reaches(user.dir()))
        return {skill, user.dir()};
    if (user.sight().blind) return none;
    for (int32_t turn : {1, -1, 2, -2, 3, -3}) {
        const int32_t dir = wrap_into_range(user.dir() + turn, 0, 8);
        if (reaches(dir)) return {skill, dir};
    }
    return none;
}

act::order_list_t battle_turn_step(unit::unit_t& unit, const turn_command& command, bool short_step,
                                   bool continuation) {
    std::shared_ptr<unit::unit_t> commanding = shared_of(unit);
    turn_state_t s{*unit.system, commanding, {}, {}, {}, {}, {}};
    turn_scope_t scope(s.system, s.orders);
    const size_t reserve = s.system.units.size() * 120 / 100;
    if (s.orders.capacity() < reserve) s.orders.reserve(reserve);
    clear_player_command(s.system);
    std::vector<unit_position_t> before;
    if (logic_services().unit_positions) before = logic_services().unit_positions(s.system);
    const auto& services = turn_services();
    // While the turn is executed, every skill of the command and of the NPCs may
    // reach hidden units.
    const std::shared_ptr<void> meddling =
        services.open_meddling_scope ? services.open_meddling_scope() : nullptr;

    std::shared_ptr<void> range_cache;  // shared by the range queries to the end of the step
    bool picked_up = false;
    if (command && !continuation) {
        s.system.counter_queue.clear();
        if (services.open_range_cache_scope) range_cache = services.open_range_cache_scope();
        s.current_actor = commanding;
        int32_t flick = 0;
        if (command(s.orders, s.action, flick)) {
            s.last_actor = commanding;
            if (flick == FLICK_WEAPON) {
                if (auto* player = dynamic_cast<unit::player_unit_t*>(&unit)) flick_weapon(s.orders, *player);
            }
        }
        picked_up = report_command_moves(s, before);
        // The first enemy's queued use whose user and target exist runs at once.
        auto& queue = s.system.counter_queue;
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            auto u = (*it)->actor.lock();
            auto t = (*it)->target.lock();
            if (!u || !t || !is_enemy(*u)) continue;
            std::unique_ptr<counter_request_t> request = std::move(*it);
            queue.erase(it);
            // The entry is taken even when its use no longer aims anywhere.
            counter_act(s, *u, *t, request->skill, request->message, 0, true);
            break;
        }
    }

    s.acted_set.insert(unit.id);
    if (continuation) scope.count_turn = false;
    if (picked_up) scope.count_player_turn = false;
    bool short_form = short_step || picked_up;
    if (services.has_pending_record && services.has_pending_record()) {
        scope.count_turn = false;
        scope.count_player_turn = false;
        short_form = true;
    } else if (short_form) {
        run_schedule(s, scope, short_turn_schedule, continuation);
    } else {
        short_form = !run_schedule(s, scope, turn_schedule, continuation);
    }

    if (s.sight_refresh == -1) refresh_sight(s);
    if (!short_form && !s.system.floor_event.stw) {
        reinforce(s);
        count_down_alert(s);
    }
    if (s.sight_refresh == -1) refresh_sight_for_actor(s);

    scope.close();
    return std::move(s.orders);
}

}  // namespace quenlow::battle::logic
