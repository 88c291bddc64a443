/*
 * Turns nested motion data (number, then variant, then a list of entries) into a table and
 * presents one motion of it in two passes. Loading files each part under a channel, its group bits
 * and a time. Both passes walk the same three channels and turn group and time into seconds using
 * the action's timing points. The schedule pass has to finish before the emit pass, which computes
 * the times anew from the points the first one moved. The loaded table is shared state behind a
 * mutex.
 */
#include "battle/act/motion_table.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <string_view>

#include "engine/driver.h"
#include "olib/odlDeserialize.h"
#include "olib/tagged_convert.h"
#include "olib/tagged_value.h"

namespace quenlow::battle::act {

namespace {

constexpr uint32_t kGroupMask = 0x1F00;
constexpr uint32_t kFlagMask = 0x01FF0000;
constexpr uint32_t kEndMarker = 0x80;
constexpr uint32_t kFirstGroup = 0x100;

// A key as decimal text: leading blanks, a sign, the digits up to the first other
// character; no digits reads 0. Too many digits saturate rather than overflow.
int32_t decimal_key(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping inside the loop keeps the 64-bit value from overflowing however long the text
        // is. A clamped key is 0xFFFFFFFF, so 99999999999 reads as -1 and -99999999999 as 1.
        if (value > int64_t{0xFFFFFFFF}) value = int64_t{0xFFFFFFFF};
    }
    const auto bits = static_cast<uint32_t>(value);
    return static_cast<int32_t>(negative ? 0u - bits : bits);
}

// Both numbers pass through uint32_t, so a negative motion number cannot sign-extend into the
// variant half. Motion 5 of variant 2 gives 0x200000005.
uint64_t motion_key(int32_t motion, int32_t variant) {
    return (uint64_t{static_cast<uint32_t>(variant)} << 32) | static_cast<uint32_t>(motion);
}

// The channel a part's flag bits select: the first of 0x10000, 0x20000, 0x80000,
// 0x100000 that is set, else the common channel.
size_t channel_of(uint32_t flags) {
    // Starts at 1 because the common channel's bit is 0 and could never match. Flags 0x90000
    // select channel 1 alone, although the bit of channel 3 is set too.
    for (size_t i = 1; i < 5; ++i)
        if ((flags & kChannelBits[i]) != 0) return i;
    return 0;
}

// Needs at least one element, which the caller checks. A null head leaves the name as it was; a
// head that is not a scalar clears it.
void read_motion(motion_t& motion, const tagged_array_t& elements) {
    const tagged_node_t& head = elements[0];
    if (!(head.is_scalar() && head.scalar_type() == kTaggedNull)) {
        // Upper-cased byte by byte (trail bytes of double-byte characters kept), since
        // the name is compared with the puppet's animation names.
        counted_string_t name = head.is_scalar() ? tagged_to_string(head).value : counted_string_t{};
        name.to_upper();
        motion.name = std::move(name);
    }
    // Parts listed before the first group entry belong to group 0x100 at time 0.
    uint32_t group = kFirstGroup;
    double time = 0.0;
    for (size_t i = 1; i < elements.size(); ++i) {
        const tagged_array_t* entry = elements[i].array();
        if (entry == nullptr || entry->empty()) continue;
        const auto code_read = tagged_to_int((*entry)[0]);
        if (!code_read.ok) continue;
        const auto code = static_cast<uint32_t>(code_read.value);
        // A group entry sets the group and time for the parts after it, until the next group
        // entry. It is tested first, so a code with group bits is never taken for an end marker or
        // a part. Code 0x600 with time 0.5 files the following parts under 0x600 at 0.5.
        if ((code & kGroupMask) != 0) {
            group = code & kGroupMask;
            time = entry->size() > 1 ? tagged_to_double((*entry)[1], 0.0) : 0.0;
            // A NaN cannot order the part times; it reads as the start.
            if (std::isnan(time)) time = 0.0;
        } else if ((code & 0xFFu) == kEndMarker) {
            // The end takes the group and time in force here. Reading goes on afterwards, so later
            // parts still count and a later end marker replaces these values.
            motion.end_group = group;
            motion.end_time = time;
            motion.flags = code & kFlagMask;
        } else {
            const uint32_t flags = code & kFlagMask;
            part_ptr part =
                make_part(static_cast<int32_t>(code & 0xFFu), entry->begin() + 1, entry->end(), flags);
            if (!part) continue;
            if (part->needs_schedule()) motion.has_scheduled = true;
            if (part->is_damage()) motion.has_damage = true;
            if (part->is_valets_flash()) motion.has_valets_flash = true;
            motion.channels[channel_of(flags)][group][time].push_back(std::move(part));
        }
    }
}

// The anchor of a group bit: the moment its times count from.
double group_anchor(const timing_t& timing, uint32_t bit) {
    switch (bit) {
        case 0x100:
            return 0.0;
        case 0x200:
            return timing.point1;
        case 0x400:
            return timing.point3;
        case 0x800:
            return timing.point4;
        case 0x1000:
            return timing.point5;
        // Group 0, the end group of a motion without an end marker, also lands here and counts
        // from point6.
        default:
            return timing.point6;
    }
}

// The channels a presentation plays, common first.
std::vector<const part_channel_t*> chosen_channels(const motion_t& motion, const action_t& action) {
    const auto& before = action.user.area_before;
    const auto& after = action.user.area_after;
    // Only the x and z of the near corner decide whether the user moves. Two participants with a
    // moving user play channels 0, 1 and 3; a lone user that stays plays 0, 2 and 4.
    const bool moves = before.begin.x != after.begin.x || before.begin.z != after.begin.z;
    return {&motion.channels[0], &motion.channels[action.participants >= 2 ? 1 : 2],
            &motion.channels[moves ? 3 : 4]};
}

}  // namespace

void read_motions(motion_table_t& table, const tagged_node_t& root) {
    const tagged_object_t* motions = root.object();
    if (motions == nullptr) return;
    for (const auto& motion_member : *motions) {
        const tagged_object_t* variants = motion_member.value.object();
        if (variants == nullptr) continue;
        const int32_t number = decimal_key(motion_member.key.text());
        for (const auto& variant_member : *variants) {
            const tagged_array_t* elements = variant_member.value.array();
            if (elements == nullptr || elements->empty()) continue;
            // An entry already in the table is extended, not replaced: new parts go behind those
            // stored at the same channel, group and time.
            read_motion(table[motion_key(number, decimal_key(variant_member.key.text()))], *elements);
        }
    }
}

void read_motion_bytes(motion_table_t& table, const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0) return;
    tagged_node_t root;
    const uint8_t* cursor = data;
    tagged_parse(root, cursor, data + size, false);
    read_motions(table, root);
}

namespace {
struct loaded_motions_t {
    std::mutex mutex;
    std::unique_ptr<motion_table_t> table;
};
loaded_motions_t& loaded_motions() {
    static auto* loaded = new loaded_motions_t;  // kept for the life of the process
    return *loaded;
}
}  // namespace

motion_table_t& load_motions() {
    loaded_motions_t& loaded = loaded_motions();
    std::lock_guard lock(loaded.mutex);
    // The table is filled before it is stored, so a load that throws leaves the pointer null and
    // the next call tries again. The returned reference outlives the lock but not unload_motions.
    if (!loaded.table) {
        auto made = std::make_unique<motion_table_t>();
        const data_document_t document = LoadDataDocument({"btMotion", 0, false});
        read_motions(*made, document.root);
        loaded.table = std::move(made);
    }
    return *loaded.table;
}

void unload_motions() {
    loaded_motions_t& loaded = loaded_motions();
    std::lock_guard lock(loaded.mutex);
    loaded.table.reset();
}

const motion_t* find_motion(const motion_table_t& table, int32_t motion, int32_t variant) {
    if (variant != 0) {
        const auto it = table.find(motion_key(motion, variant));
        if (it != table.end()) return &it->second;
    }
    const auto it = table.find(motion_key(motion, 0));
    return it != table.end() ? &it->second : nullptr;
}

uint32_t next_group_bit(uint32_t group, uint32_t current) {
    for (uint32_t bit = 0x100; bit <= 0x1000; bit <<= 1)
        if ((group & bit) != 0 && bit != current) return bit;
    return 0;
}

double resolve_part_time(const timing_t& timing, uint32_t group, double t) {
    // Isolates the lowest set group bit: 0x600 gives 0x200, and the next bit is then 0x400. Bits
    // beyond the second are ignored.
    const uint32_t lowest = group & (0u - group) & kGroupMask;
    const double p1 = group_anchor(timing, lowest);
    const uint32_t next = next_group_bit(group, lowest);
    if (next == 0) return p1 + t;
    // Two group bits: kept exactly as the data's format defines it.
    const double p2 = group_anchor(timing, next);
    if (p2 == t) return p2;
    // For group 0x600 with point1 0.5, point3 1.0 and t 2.0 this gives 1.0 + (2.0 - 1.0) * 0.5 =
    // 1.5. If the lower bit is 0x100, p1 is 0 and the result is p2 whatever t is.
    return p2 + (t - p2) * p1;
}

void schedule_motion(const motion_t& motion, emit_context_t& context, action_t& action, timing_t& timing) {
    if (motion.has_scheduled) {
        for (const part_channel_t* channel : chosen_channels(motion, action))
            for (const auto& [group, times] : *channel)
                for (const auto& [t, parts] : times) {
                    // Resolved only when reached, because parts change the timing during the walk:
                    // a point moved by one part shifts the later times that count from it.
                    // Channel, group and time order therefore matter.
                    const double c = resolve_part_time(timing, group, t);
                    for (const auto& part : parts) part->schedule(context, action, c, timing);
                }
    }
    // The end is resolved after the parts have moved the points, and it can only push points
    // later: an end at 2.0 raises a point6 of 1.5 but leaves one of 2.5.
    const double c = resolve_part_time(timing, motion.end_group, motion.end_time);
    if (c > timing.point6) timing.point6 = c;
    // With 0x10000 or 0x20000 on the end marker, an action of fewer than two participants lets
    // only point6 follow the end.
    if ((motion.flags & 0x30000u) == 0 || action.participants >= 2) {
        if (timing.point5 < c) timing.point5 = c;
        if (timing.point7 < c) timing.point7 = c;
    }
}

void emit_motion(const motion_t& motion, action_timelines& lines, emit_context_t& context,
                 const action_t& action, const timing_t& timing, bool has_second_motion) {
    // The user timeline is the action's second one.
    act_timeline& user_line = lines.second_timeline;
    act_timeline& main_line = lines.main_timeline;
    // A timeline without a base starts a new main chain; its time-0 node stands in.
    const auto base_of = [](act_timeline& line) {
        return line.base ? line.base : act_timeline_node_at(line, 0.0);
    };
    for (const part_channel_t* channel : chosen_channels(motion, action)) {
        // These heads match the starting value of last, so parts at time 0 hang on the bases
        // without a wait. Negative and NaN times fall back to the bases too.
        part_heads_t heads{base_of(user_line), base_of(main_line)};
        double last = 0.0;
        for (const auto& [group, times] : *channel)
            for (const auto& [t, parts] : times) {
                const double c = resolve_part_time(timing, group, t);
                if (c != last) {
                    last = c;
                    if (c > 0)
                        heads = {act_timeline_node_at(user_line, c), act_timeline_node_at(main_line, c)};
                    else
                        heads = {base_of(user_line), base_of(main_line)};
                }
                for (const auto& part : parts)
                    part->emit(heads, context, action, c, timing, has_second_motion);
            }
    }
}

}  // namespace quenlow::battle::act
