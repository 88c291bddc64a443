// The presentation orders and sub-orders as the battle logic builds them.
//
// A skill use is described by one action order (act::action_t) that collects the
// affected units (subjects) and the sub-orders shown at timing points of the user's
// motion; outside a skill use the logic appends standalone orders (toppable_t and
// its kinds) to an order list. These are plain records: the presentation plays
// them back later (emitting them is the presentation's own business), the logic
// only fills them in. Subjects are kept in a stable list so that a reference to one stays
// valid while later passes append others.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/base/cells.h"
#include "olib/counted_string.h"
#include "olib/float_utils.h"
#include "olib/lazy_box.h"
#include "olib/stable_list.h"

namespace quenlow::info {
struct unitinf_t;
struct skillinf_t;
}  // namespace quenlow::info

namespace quenlow::Interface {
// A marker kind handed with an actor's footer: 0 plain, 3 a disguised enemy's
// borrowed name.
using marker = int32_t;
// The warp record an action shares with the facade's warp executor.
struct warp_t;
}  // namespace quenlow::Interface

namespace quenlow::battle {
class system_t;
}
namespace quenlow::battle::logic {
class warping_t;
}
namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::act {

// The state of one emission pass (the presentation's own, battle/act).
struct emit_context_t;

// The base of every presentation order.
struct order_t {
    virtual ~order_t() = default;
};
using order_list_t = std::vector<std::shared_ptr<order_t>>;

// The base of the sub-orders of an action order.
struct suborder_t {
    virtual ~suborder_t() = default;
};

// A standalone order with its addressing: either a subject unit (the order is the
// unit's own) or a list of target unit ids.
//
// The chaining rule of the emission pass reads: `follows_last` (the order follows the
// last command of its subject and becomes the last command of its units),
// `waits_for_units` (without a last command to follow, it waits in a new sub chain
// for the running commands of its units) and `barrier_scope` (where that wait looks:
// 2 the main container, else the sub container).
struct toppable_t : order_t {
    int32_t subject = 0;  // 0: none
    std::vector<int32_t> targets;
    bool follows_last = false;
    bool waits_for_units = true;
    int32_t barrier_scope = 0;
    uint8_t emittable = 1;
    // The pass's context while the order's own emission runs; never kept.
    emit_context_t* context = nullptr;
    // Cleared once the order has been emitted.
    bool pending = true;
};

// The unit an order acts upon, as distinct from `subject` and `targets`, which only
// steer chaining; the chaining rule never reads it.
struct has_target_t {
    int32_t target = 0;
};

// Why a unit leaves the battle: 0 and below a kill, above a seizure of some kind.
using dead_reason = int32_t;

// The HP display of one unit within an order: HP before the first change and after
// the latest, the maximum, the sum of the amounts (negative: loss), and `forced`
// (shown as at least the whole remaining HP lost, or the whole missing HP gained).
struct hp_ex {
    double before = 0.0;
    double after = 0.0;
    double max = 0.0;
    double total = 0.0;
    bool forced = false;
    int32_t hp_low = 0;  // 1: the HP counted as low after the latest change

    // The integer change to pop up: a unit that drops to 0 shows at least its whole
    // remaining HP, one healed to full at least the HP it was missing.
    int32_t shown_delta() const {
        const int64_t b = float_to_i32(before);
        const int64_t a = float_to_i32(after);
        const int64_t m = float_to_i32(max);
        const int64_t t = float_to_i32(total);
        int64_t d = a - b;
        if (forced && t < 0)
            d = std::min(t, -b);
        else if (forced && t > 0)
            d = std::max(t, m - b);
        else if (t < 0)
            d = a > 0 ? a - b : std::min(t, -b);
        else if (t > 0)
            d = m > a ? a - b : std::max(t, m - b);
        // Differences of two extreme values do not fit; they saturate.
        return static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
    }

    // The size of the change a log line reports: a loss as popped up, a gain as the
    // HP actually gained (the pop-up's "at least the missing HP" would overstate a
    // heal that reached the maximum).
    int32_t logged_magnitude() const {
        const int64_t shown = shown_delta();
        if (shown <= 0) return static_cast<int32_t>(std::min<int64_t>(-shown, INT32_MAX));
        const int64_t gained = int64_t{float_to_i32(after)} - float_to_i32(before);
        return static_cast<int32_t>(std::clamp<int64_t>(gained, 0, INT32_MAX));
    }
};

// One gauge (MP, TP or DP) of a unit within a use; `before` INT32_MIN: unchanged.
// `sum` is the logic's running sum of the amounts (for its log lines).
struct gauge_part_t {
    int32_t before = INT32_MIN;
    int32_t after = INT32_MIN;
    int32_t max = 0;
    int32_t sum = 0;
};
struct gauge_changes_t {
    gauge_part_t mp;
    gauge_part_t tp;
    gauge_part_t dp;
};

struct pileup_t;

namespace detail {
// What every act unit knows of its battle unit: its id, data record (and that
// record's key), flag word (low byte non-zero on the party side: bit 0 the player,
// bit 1 a companion; bit 10 the death event's result), whether it holds the passive
// that silences its voice lines, and whether it was hidden.
struct pre_unit_t {
    virtual ~pre_unit_t() = default;
    int32_t id = 0;
    int32_t race = 0;
    const info::unitinf_t* record = nullptr;
    uint32_t kind_flags = 0;
    bool blocks_events = false;
    bool hidden = false;
};
}  // namespace detail

// An act unit with where it stood and stands after the action and its voices. The
// `aux_` values belong to one copy: copies and moves start them afresh.
//
// The logic writes the unit's reactions straight into the voice lists the
// presentation speaks from: `voice_kinds` is the reaction event list (12 hit, 15 HP
// fell to 20 % or below, 16 / 17 defeated by the same / the other side, 33 TP
// crossed 10 or 20, 34 TP reached 0, and the kinds the actions add), every kind
// spoken; `alt_voice_kinds` is the condition-reaction list (one kind per newly held
// condition), of which one is picked and spoken.
struct pre_unit_t : detail::pre_unit_t {
    stratum::both_edge_t area_before{};
    stratum::both_edge_t area_after{};
    std::vector<int32_t> voice_kinds;                            // the reaction events
    olib::lazy_box<std::set<std::array<int32_t, 3>>> voice_set;  // {race, 0, kind}; few units have one
    std::vector<int32_t> alt_voice_kinds;                        // the condition reactions
    int32_t aux_a = 0;
    int32_t aux_b = 0;
    bool aux_flag = false;

    pre_unit_t() = default;
    pre_unit_t(const pre_unit_t& other)
        : detail::pre_unit_t(other),
          area_before(other.area_before),
          area_after(other.area_after),
          voice_kinds(other.voice_kinds),
          voice_set(other.voice_set),
          alt_voice_kinds(other.alt_voice_kinds) {}
    pre_unit_t(pre_unit_t&& other) noexcept
        : detail::pre_unit_t(other),
          area_before(other.area_before),
          area_after(other.area_after),
          voice_kinds(std::move(other.voice_kinds)),
          voice_set(std::move(other.voice_set)),
          alt_voice_kinds(std::move(other.alt_voice_kinds)) {}
    pre_unit_t& operator=(const pre_unit_t& other) {
        if (this != &other) *this = pre_unit_t(other);
        return *this;
    }
    pre_unit_t& operator=(pre_unit_t&& other) noexcept {
        detail::pre_unit_t::operator=(other);
        area_before = other.area_before;
        area_after = other.area_after;
        voice_kinds = std::move(other.voice_kinds);
        voice_set = std::move(other.voice_set);
        alt_voice_kinds = std::move(other.alt_voice_kinds);
        aux_a = aux_b = 0;
        aux_flag = false;
        return *this;
    }

    virtual bool is_crashed() const { return false; }
};

// An act unit with its fate and its HP change. `fell`: 0 it stays, 1 it falls,
// INT32_MIN it leaves the battle without a body. `hp` is shared by the copies of one
// unit, so a change noted on one is seen by all.
struct unit_t : pre_unit_t {
    int32_t fell = 0;
    int32_t defeat_kind = 0;
    dead_reason death_reason = 0;
    std::shared_ptr<hp_ex> hp;  // made by the first `note_hp`
    double second_amount = 0.0;
    // Units a warp places together with this one: id -> {before, after}.
    olib::lazy_box<std::map<int32_t, std::pair<stratum::both_edge_t, stratum::both_edge_t>>> aux_map;
    bool aux_flag2 = false;  // no damage reaction unless it crashed or falls
    // The logic's own: whether the unit was spared.
    uint8_t spared = 0;

    // Records an HP change: the first one makes the display, later ones move its
    // end and add their amounts (a display's unset `before` takes this one's).
    void note_hp(double before, double after, double max, double amount, int32_t hp_low) {
        if (hp) {
            if (std::isnan(hp->before)) hp->before = before;
            hp->after = after;
            hp->max = max;
            hp->hp_low = hp_low;
            hp->total += amount;
            return;
        }
        hp = std::make_shared<hp_ex>(hp_ex{before, after, max, amount, false, hp_low});
    }
};

// The carry record of an order's acting unit: the unit it carries and a flag byte
// the presentation reads.
struct carry_record_t {
    int32_t carried_id = 0;
    uint8_t flag = 1;
};

// The acting unit of an action.
struct user_t : unit_t {
    battle::system_t* system = nullptr;
    int32_t direction = 0;  // 0..7
    int32_t npc_tag = 0;    // an NPC's focus tag
    bool turn_pause = false;
    std::vector<std::pair<int32_t, double>> weapon_totals;
    bool with_conditions = false;
    std::vector<int32_t> condition_ids;  // sorted
    std::vector<std::pair<int32_t, float>> condition_extras;
    // A copy of the unit that defeated the user; shared with copies.
    std::shared_ptr<detail::pre_unit_t> held;
    // The logic's own: whether the user turned, its mark, what it carries.
    uint8_t turned = 0;
    uint8_t mark = 0;
    std::shared_ptr<carry_record_t> carry;
};

// The text, HP and low flag shown under an actor whose record changed.
struct footer_value_t {
    std::shared_ptr<const std::string> text;  // shared by every copy
    double hp = 0.0;
    double max_hp = 0.0;
    bool low = false;
};

// The HP change of a unit that a pushed unit crashed into.
struct crash_record_t {
    hp_ex hp;
    std::weak_ptr<pileup_t> source;  // the push that caused it
    int32_t id = 0;
    int32_t race = 0;
    const info::unitinf_t* record = nullptr;
    uint32_t kind_flags = 0;
    stratum::both_edge_t area_before{};
    stratum::both_edge_t area_after{};
    int32_t direction = 0;  // the push direction, 0..7
    int32_t fell = 0;
    int32_t defeat_kind = 0;
    bool logic_flag = false;
    bool logic_flag_negated = true;
    bool stop = false;  // the push shows as a knock-back step, not a slide
};

// The push a unit suffered and the pile-up it started.
struct pre_subject_t {
    pre_subject_t() = default;
    pre_subject_t(pre_subject_t&&) = default;
    pre_subject_t& operator=(pre_subject_t&&) = default;
    virtual ~pre_subject_t() = default;
    int32_t push_direction = -1;  // 0..7; -1 not pushed
    std::unique_ptr<crash_record_t> crash;
    std::shared_ptr<pileup_t> next;
};

// One affected unit of an action. `hit_level` below 2 counts as a miss, 3 and above
// as a strong hit.
struct subject_t : unit_t, pre_subject_t {
    std::unique_ptr<gauge_changes_t> gauges;  // the player's MP, TP and DP changes
    bool aux_byte = false;
    bool unlisted = false;      // left out of the action's hit list
    bool no_miss_mark = false;  // a miss shows no mark and does not count for the user's voice
    int32_t hit_level = 0;      // 0 missed, 1 taken in untested, 2 hit, 3 critical
    // The logic's own.
    uint8_t unaffected = 0;
    int32_t facing = -1;
    int32_t dead_value = 0;
    bool defeated = false;   // an HP change took it below 1
    int32_t capture = 0;     // how the unit leaves: 1, 2 captured, 3 withdrawn or taken back, 4 auto capture
    uint8_t taken_back = 0;  // a companion taken back into the roster
    uint8_t lethal = 0;
    uint8_t reflected = 0;

    bool is_crashed() const override { return crash != nullptr; }
};

// When a pushed unit is run into: the knock-back's schedule (the pusher's travel
// time, the fraction of it after which this unit is reached, the moment of the
// collision and the moment this unit starts to move) and the crash it suffers.
struct crash_timing_t {
    double start = 0.0;
    double rate = 1.0;
    double crash_time = 0.0;
    double push_time = 0.0;
    std::unique_ptr<crash_record_t> crash;
};

// A unit pushed along by a knock-back: where it was and where it is pushed to, its
// push direction and the next unit it pushes.
struct pileup_t : pre_unit_t, pre_subject_t, crash_timing_t {
    bool is_crashed() const override { return pre_subject_t::crash != nullptr; }
};

// A partner thrown onto the target in a combined attack.
struct toss_t {
    int32_t partner = 0;
    float participants = 0.0f;  // units in the combined attack: the hit waits for the extra ones
    stratum::cell_t from_cell{};
    stratum::cell_t to_cell{};
    stratum::cell_t final_cell{};  // where it lands in mode 0
    std::shared_ptr<void> held;    // released when the throw starts
    float height = 0.0f;           // 0.01 or less: no arc
    float interval = 0.0f;         // seconds per extra participant
    double toss_param = 1.0;       // below 0.99 the partner sinks after landing
    // 0 lands on final_cell; 3 comes down with a sound and leaves; others leave when
    // the flight ends. Non-zero also lets the action's motion parts run.
    int32_t mode = 0;
    bool blur = false;      // after-images, and the blurred second motion
    counted_string_t text;  // a log line at the end, may be empty
};

// Units blown away from one point onto cells around it.
struct scatter_entry_t {
    int32_t unit_id = 0;
    std::weak_ptr<void> owner;   // the entry waits until it has gone
    std::shared_ptr<void> held;  // released when the entry starts
    stratum::cell_t cell{stratum::kUnsetCoord, stratum::kUnsetCoord};
    int32_t kind = 0;  // 1, 2 "ef093", else "sc033"; 0 and 2 keep the actor
    counted_string_t text;
};
struct scatter_t {
    std::vector<scatter_entry_t> entries;
    stratum::float2_t origin{};  // cell units
};

// What few uses have, apart from the order, so that the order of every unit that acts
// in a turn stays small: made when first written to.
struct action_rare_t {
    std::vector<std::pair<int32_t, std::string>> subject_logs;  // {unit id, line}
    // Moves of units noted for the presentation (id -> {old rect, new rect}).
    std::map<int32_t, std::pair<stratum::both_edge_t, stratum::both_edge_t>> moves;
    // The units that reflected this use, with where they stood (one message each).
    std::vector<std::pair<int32_t, stratum::both_edge_t>> reflectors;
    // The records of the hostile units that vanished with the last rank unit, by id.
    std::map<int32_t, unit_t> fallen_units;
    std::shared_ptr<scatter_t> scatter;
    // Units that react without being targets, by id.
    std::map<int32_t, unit_t> bystanders;
    std::vector<stratum::cell_t> effect_extra;
    std::map<int32_t, stratum::both_edge_t> singly_targets;  // effect 80 toward these at the hit
};

// The order of one skill use.
struct action_t : order_t {
    action_t() = default;
    action_t(user_t user_record, bool from_source, std::shared_ptr<logic::warping_t> warping,
             uint8_t order_flag_byte, const info::skillinf_t* display, const info::skillinf_t* override_rec)
        : user(std::move(user_record)),
          source(from_source ? 1 : 0),
          warp(std::move(warping)),
          order_flags(order_flag_byte),
          display_record(display),
          override_record(override_rec) {}

    int32_t effect_skill_id = 0;
    uint8_t fixed_target = 0;
    stratum::both_edge_t focus_area{};
    std::vector<stratum::cell_t> focus_cells;
    int32_t use_state = 0;  // 0 nothing, 1 a global step ran, 2 took effect, 3 a critical hit
    user_t user;
    uint8_t user_dir_changed = 0;
    olib::stable_list<subject_t> subjects;  // references stay valid while others are appended
    std::vector<std::unique_ptr<suborder_t>> suborders;
    uint8_t wear_check = 0;
    int32_t user_dead_value = 0;
    int32_t user_dead_reason = 0;
    std::string log_line;
    uint8_t flags = 0;   // bit 0: condition reaction codes
    uint8_t source = 0;  // the use has a source record
    std::shared_ptr<logic::warping_t> warp;
    uint8_t order_flags = 0;  // bit 0: the use line; bits 0 and 2: no costs
    const info::skillinf_t* display_record = nullptr;
    const info::skillinf_t* override_record = nullptr;
    // Some target of the use deflected or evaded an attack.
    uint8_t deflection_flag = 0;
    uint8_t evasion_flag = 0;
    // The HP the use gave back to its user (absorbs), summed over its targets.
    double healed_total = 0.0;

    // ---- what the presentation reads besides the subjects (the logic sets them) ----
    int32_t motion_id = 0;  // 0x23xxxxxx, looked up in the motion table
    // Where the user stood when the use was made (fill_action_record copies its
    // area_before); effects may aim from here.
    stratum::both_edge_t user_cell{};
    // The warp record shared with the facade's warp executor; null without a warp.
    std::shared_ptr<Interface::warp_t> warp_record;
    int32_t participants = 0;  // units of a combined attack; 2 and more loop the motion
    std::shared_ptr<toss_t> toss;
    std::vector<int32_t> living_units;  // the valets alive when the use was made
    bool forced_voice = false;          // a missed unit speaks its miss voice even on its own side
    bool react_at_user = false;         // pop-ups and hit marks at the user
    // Bit 0: voice kinds 12 and 13 at the hit; bit 1: point5 may pass the motion's end,
    // and voice kinds 33 and 34 at its end.
    uint8_t presentation_flags = 0;
    double extra_hold = 0.0;  // seconds the units stay held after the end
    bool camera_moves = true;
    uint64_t serial = 0;    // the logic serial when the use was made
    int32_t player_id = 0;  // the active player when the use was made
    stratum::both_edge_t player_area{{stratum::kUnsetCoord, stratum::kUnsetCoord},
                                     {stratum::kUnsetCoord, stratum::kUnsetCoord}};
    // The presentation's own: the number of this presentation (0 until shown).
    int32_t sequence_id = 0;

    // The rarely held parts: read, they are empty until written (`rare_to_write`).
    const action_rare_t& rare() const { return rare_.get(); }
    action_rare_t& rare_to_write() { return rare_.to_write(); }

    // The subjects hit and listed, in order: the units the hit marks and effects aim at.
    template <class Self>
    static auto held_of(Self& self) {
        std::vector<decltype(&self.subjects.front())> held;
        for (auto& subject : self.subjects)
            if (!subject.unlisted && subject.hit_level >= 2) held.push_back(&subject);
        return held;
    }
    std::vector<const subject_t*> held_targets() const { return held_of(*this); }
    std::vector<subject_t*> held_targets() { return held_of(*this); }

    // Appends a default sub-order of kind T and hands it back to be filled in.
    template <class T>
    T& add() {
        auto so = std::make_unique<T>();
        T& ref = *so;
        suborders.push_back(std::move(so));
        return ref;
    }

private:
    olib::lazy_box<action_rare_t> rare_;
};

// ---- sub-orders ----

// A log line shown at a timing point (0 to 8) of the action's motion; skipped when
// the shared skip flag is set by the time it plays.
struct show_log_t : suborder_t {
    std::string text;
    std::shared_ptr<bool> skip;
    int32_t timing = 0;
    uint64_t logic_serial = 0;       // stamped on lines shown at once
    std::weak_ptr<void> attachment;  // a line without text shows only while it lives
};

struct show_dp_t : suborder_t {
    int32_t dp = 0;
};

// An effect shown once on a unit.
struct singly_so : suborder_t {
    int32_t effect = 0;
    int32_t unit_id = 0;
    stratum::both_edge_t area{};
    int32_t second_unit_id = 0;
    stratum::both_edge_t second_area{};
    double value = 0.0;
    uint8_t flag = 0;
};

// A directed effect played at the user.
struct effect_so : suborder_t {
    int32_t effect = 0;
    int32_t dir = 0;
    stratum::both_edge_t area{};
    int32_t unit_id = 0;
    int32_t second_dir = 0;
    stratum::both_edge_t second_area{};
    int32_t second_unit_id = 0;
    double value = 0.0;
    uint8_t flag = 0;
};

struct show_levelup_t : suborder_t {
    uint32_t flags = 0;
    int32_t unit_id = 0;
    stratum::both_edge_t area{};
    int32_t level = 0;
    double raw_hp = 0.0;
    double max_hp = 0.0;
    int32_t hp_low = 0;
    int32_t code = 0;
    uint8_t first = 0;
};

// The HP display of a unit (its act record, raw HP, maximum, low flag).
struct show_hp_t : suborder_t {
    int32_t unit_id = 0;
    const info::unitinf_t* data = nullptr;
    double raw_hp = 0.0;
    double max_hp = 0.0;
    bool low = false;
    int32_t trailing = 0;
    uint32_t unit_flags = 0;  // the unit's kind flags: bit 0 the player, bit 1 a companion
    bool immediate = false;   // at the start of the action instead of its end
};

// A unit's actor takes another record's look.
struct modify_actor_s : suborder_t {
    int32_t unit_id = 0;
    stratum::both_edge_t area{};
    int32_t race_id = 0;
    float scale = 1.0f;
    bool ally_form = false;
    bool disguise_only = false;
    Interface::marker marker = 0;
    footer_value_t value;
};

struct change_aura_so : suborder_t {
    int32_t unit_id = 0;
    int32_t kind = 0;
    float scale = 1.0f;
    bool on = false;
};

// A carried unit is set down at its cell.
struct end_hug_so : suborder_t {
    int32_t unit_id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t dir = 0;
};

// The condition icons of a unit's actor; the flags choose when they change.
struct actor_condition_so : suborder_t {
    int32_t unit_id = 0;
    bool late = false;
    bool second = false;
    std::vector<int32_t> ids;
    std::vector<std::pair<int32_t, float>> marks;
};

// A carrying relation begins: `unit` is the acting unit, whose actor takes it up,
// carried from now on by `partner`, the recipient of the carry condition.
struct begin_hug_so : suborder_t {
    int32_t unit = 0;
    int32_t partner = 0;
    bool hug_flag = false;
};

// The floor's darkness is shown at a level (0: lifted).
struct show_dark_so : suborder_t {
    int32_t level = 0;
    int32_t mode = 1;
};

// Releases a shared token at a timing point (variants 2, 3 and 6).
struct discard_object_t : suborder_t {
    int32_t variant = 2;
    std::shared_ptr<void> token;
};

// ---- standalone orders ----

// The last order of every turn step.
struct turnend_t : order_t {
    turnend_t(bool step, bool turn) : counts_as_step(step), ends_turn(turn) {}
    bool counts_as_step = true;
    bool ends_turn = true;
};

struct log_t : toppable_t {
    std::string text;
    uint64_t logic_serial = 0;
    double delay = 0.0;
    std::weak_ptr<void> owner;  // a line without text shows only while it lives
    // While the flag lives and is set, the line is skipped when it would be shown.
    std::weak_ptr<bool> skip;
};

struct change_dp_t : toppable_t {
    int32_t dp = 0;
};

struct flash_unit_t : toppable_t, has_target_t {
    int32_t unit_id = 0;
};

struct change_lv_t : toppable_t, has_target_t {
    int32_t level = 0;
    double raw_hp = 0.0;
    double max_hp = 0.0;
    int32_t code = 0;
    stratum::both_edge_t area{};
    int32_t hp_low = 0;
    uint32_t type_bits = 0;  // the gainer's type bits 0x0001 and 0x0002
    uint8_t first = 0;
    int32_t player_id = 0;
};

struct change_hp_t : toppable_t, has_target_t {
    hp_ex hp;
    stratum::both_edge_t area{};
    uint32_t type_bits = 0;  // the unit's type bits 0x0001 and 0x0002
    uint8_t zero = 0;
    double delay = 0.0;
};

struct modify_actor_t : toppable_t, has_target_t {
    int32_t head = 0;
    stratum::both_edge_t area{};
    uint8_t one = 1;
    int32_t race_id = 0;
    float scale = 1.0f;
    bool in_form = false;
    bool disguise_only = false;
    uint8_t zero = 0;
    Interface::marker marker = 0;
    footer_value_t value;
};

struct change_aura_t : toppable_t, has_target_t {
    int32_t kind = 0;
    float scale = 1.0f;
    bool on = false;
};

struct end_hug_t : toppable_t, has_target_t {
    int32_t x = 0;
    int32_t y = 0;
    int32_t dir = 0;
};

// One step of a unit: where it now stands and faces, how long the walk takes
// (NaN: the default), and whether the player's walk stops after it.
struct move_t : order_t {
    int32_t unit_id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t dir = 0;
    double duration = 0.0;
    bool player = false;
    bool companion = false;
    bool stop = false;
    int32_t code = 0;  // 0, 1 an NPC's extra or fast step, 2 a pending screen sequence
    int32_t watcher = 0;
};

// The player spends its turn standing on its cell: its actor plays the still pose.
struct still_t : order_t {
    int32_t unit_id = 0;
    int32_t value = 0;
};

// Time flows again after it was stopped.
struct restore_the_world_t : toppable_t {
    bool flag = false;
};

// The loss state shown or ended.
struct show_loss_t : toppable_t {
    bool shown = false;
    bool at_once = false;  // without its fade (a restored battle)
};

// The floor's darkness as a standalone order.
struct show_dark_t : toppable_t {
    int32_t level = 0;
    int32_t mode = 1;
};

// An effect shown once on a rectangle.
struct singly_od : toppable_t {
    int32_t effect = 0;
    stratum::both_edge_t rect{};
    double value = 0.0;
};

// A new unit's actor appears where the unit stands.
struct add_unit_actor_t : toppable_t {
    std::shared_ptr<unit::unit_t> unit;
    stratum::cell_t cell{};
    int32_t dir = 0;
    int32_t flag = 1;
};

// A unit's actor is removed (a picked-up item, a vanished trap).
struct del_unit_actor_t : toppable_t, has_target_t {
    int32_t unit_id = 0;
};

// A sound cue spoken for a unit, with the unit's event entries {data id, 0, kind}.
struct se_speak_t : toppable_t, has_target_t {
    std::vector<std::array<int32_t, 3>> events;
    std::string cue;
};

// The alert mark is shown or taken away.
struct show_alert_t : toppable_t {
    bool shown = false;
};

// Releases shared tokens (the actors they hid become visible).
struct discard_t : toppable_t {
    std::vector<std::shared_ptr<void>> tokens;
};

}  // namespace quenlow::battle::act
