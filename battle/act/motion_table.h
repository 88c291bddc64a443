// Motions: the choreography of attacks and skills, read from the data "btMotion".
//
// A motion names the animation its user plays and holds its parts (steps, hit
// reactions, sounds, effects, moves, looks) in five channels by group and time. The
// action sequence finds the motion of an action (a race's own variant before the
// default one), lets the parts move the action's timing points (the schedule pass)
// and then has every part push its commands at its time on the action's two
// timelines (the emit pass). The table is read once on first use and kept for the
// life of the process; parts never change after loading. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/act/timeline.h"
#include "battle/base/act_records.h"
#include "battle/base/interface.h"
#include "olib/counted_string.h"

namespace quenlow {
class tagged_node_t;
}

namespace quenlow::battle::act {

struct emit_context_t;

// The two nodes a part pushes behind: the user timeline's and the main timeline's at
// the part's time.
struct part_heads_t {
    Interface::node_ptr user;
    Interface::node_ptr main;
};

class part_t {
public:
    part_t() = default;
    part_t(const part_t&) = delete;
    part_t& operator=(const part_t&) = delete;
    virtual ~part_t() = default;

    virtual bool is_damage() const { return false; }
    virtual bool is_valets_flash() const { return false; }
    virtual bool needs_schedule() const { return false; }
    // Moves the action's timing points; runs before any part emits.
    virtual void schedule(emit_context_t& /*context*/, action_t& /*action*/, double /*time*/,
                          timing_t& /*timing*/) const {}
    virtual void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
                      const timing_t& timing, bool has_second_motion) const = 0;
};
using part_ptr = std::shared_ptr<const part_t>;

// time -> parts of that time in file order.
using part_times_t = std::map<double, std::vector<part_ptr>>;
// group bits -> times.
using part_channel_t = std::map<uint32_t, part_times_t>;

// The channels by the flag bit that selects them; 0 is the common channel.
inline constexpr uint32_t kChannelBits[5] = {0, 0x10000, 0x20000, 0x80000, 0x100000};

struct motion_t {
    counted_string_t name;  // upper-cased
    uint32_t flags = 0;     // the end marker's flag bits
    double end_time = 0.0;
    uint32_t end_group = 0;  // 0: the default anchor
    part_channel_t channels[5];
    bool has_scheduled = false;
    bool has_damage = false;
    bool has_valets_flash = false;
};

// A subject hit and listed: the hit marks and effects aim at it.
inline bool is_held(const subject_t& subject) {
    return !subject.unlisted && subject.hit_level >= 2;
}

// Cells on a side of the unit (1 for a small unit).
inline int32_t unit_size(const pre_unit_t& unit) {
    const int32_t s = unit.area_before.end.x - unit.area_before.begin.x;
    return s > 0 ? s : 1;
}

// The units pushed along a subject's knock-back, in chain order.
template <class Each>
void for_each_pushed(const pre_subject_t& subject, Each&& each) {
    for (pileup_t* pushed = subject.next.get(); pushed != nullptr; pushed = pushed->next.get()) each(*pushed);
}

// Key: the variant in the high half, the motion number in the low half.
using motion_table_t = std::map<uint64_t, motion_t>;

// ---- the table ----
// The table, read from "btMotion" on the first call (missing or unreadable: empty).
motion_table_t& load_motions();
// Drops the table: the next call reads the data file again. For tests, each on game
// data of its own; a motion found before must not be used after.
void unload_motions();
// The race's variant of the motion in the table, else variant 0; null when neither
// exists.
const motion_t* find_motion(const motion_table_t& table, int32_t motion, int32_t variant);

// Reading a document into a table (the loader's own steps, open for tests): the
// parsed root, or the bytes of a whole file. Entries are added to what is there.
void read_motions(motion_table_t& table, const tagged_node_t& root);
void read_motion_bytes(motion_table_t& table, const uint8_t* data, size_t size);

// The part of a type made from the entry's elements [first, last); null for a type
// without a class. `flags` are the entry code's flag bits.
part_ptr make_part(int32_t type, const tagged_node_t* first, const tagged_node_t* last, uint32_t flags);

// ---- time rules ----
// The first of 0x100..0x1000 set in `group` that differs from `current`; 0 for none.
uint32_t next_group_bit(uint32_t group, uint32_t current);
// The moment of a part stored under `group` at `t`.
double resolve_part_time(const timing_t& timing, uint32_t group, double t);

// ---- the passes ----
void schedule_motion(const motion_t& motion, emit_context_t& context, action_t& action, timing_t& timing);
void emit_motion(const motion_t& motion, action_timelines& lines, emit_context_t& context,
                 const action_t& action, const timing_t& timing, bool has_second_motion);

}  // namespace quenlow::battle::act
