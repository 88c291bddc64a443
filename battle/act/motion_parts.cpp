// Making the motion parts from their "btMotion" entries.
#include "battle/act/motion_parts.h"

#include <memory>

#include "olib/tagged_convert.h"
#include "olib/tagged_value.h"

namespace quenlow::battle::act {

namespace {

// The entry's parameters, read one by one; a missing element, or one the reader
// does not accept, gives the default.
class params_t {
public:
    // Reads the half-open range from first to last through a cursor. The nodes are borrowed, so
    // they must outlive the reader; an empty range makes every read give its default.
    params_t(const tagged_node_t* first, const tagged_node_t* last) : next_(first), last_(last) {}

    int32_t i32(int32_t fallback) {
        const tagged_node_t* node = take();
        return node != nullptr ? tagged_to_int_or(*node, fallback) : fallback;
    }
    float f32(float fallback) {
        const tagged_node_t* node = take();
        return node != nullptr ? tagged_to_float(*node, fallback) : fallback;
    }
    double f64(double fallback) {
        const tagged_node_t* node = take();
        return node != nullptr ? tagged_to_double(*node, fallback) : fallback;
    }
    // An element that cannot be read as a boolean counts as missing, not as false, so a default of
    // true survives it.
    bool flag(bool fallback) {
        const tagged_node_t* node = take();
        if (node == nullptr) return fallback;
        const auto read = tagged_to_bool(*node);
        return read.ok ? read.value : fallback;
    }
    counted_string_t text() {
        const tagged_node_t* node = take();
        return node != nullptr ? tagged_to_string_or(*node, {}) : counted_string_t{};
    }

private:
    // Each call uses up one element, even if its value is then rejected, so a bad element does not
    // shift the ones after it. At the end it returns null without advancing, and later reads keep
    // giving defaults.
    const tagged_node_t* take() { return next_ < last_ ? next_++ : nullptr; }

    const tagged_node_t* next_;
    const tagged_node_t* last_;
};

constexpr bool bit(uint32_t flags, uint32_t mask) {
    return (flags & mask) != 0;
}

// Hit targets need both 0x10000 and 0x400000. So 0x200000 selects the user alone, 0x400000 the
// other targets, and 0x410000 both groups of targets. With 0x10000 alone nothing is selected, and
// the fallback turns on all three.
look_targets_t look_targets(uint32_t flags) {
    look_targets_t to{bit(flags, 0x200000), bit(flags, 0x400000),
                      bit(flags, 0x10000) && bit(flags, 0x400000)};
    if (!to.to_user && !to.to_other_targets && !to.to_hit_targets) to = {true, true, true};
    return to;
}

// Returns the concrete type, so a case can fill in the fields before the pointer is converted to
// part_ptr.
template <class T>
std::shared_ptr<T> made() {
    return std::make_shared<T>();
}

}  // namespace

// Each case reads its parameters in the order the entry stores them. The reads are positional, so
// swapping, adding or removing one changes the meaning of all that follow; the flag bits are
// independent of that order.
part_ptr make_part(int32_t type, const tagged_node_t* first, const tagged_node_t* last, uint32_t flags) {
    params_t in(first, last);
    switch (type) {
        case 1: {
            auto p = made<step_t>();
            p->go_height = in.f32(0.0f);
            // The fallback is the member's own NaN, which keeps the "not given" mark for the step
            // to resolve. back_time below does the same.
            p->back_height = in.f32(p->back_height);
            p->go_time = in.f64(0.1);
            p->back_time = in.f64(p->back_time);
            p->end_offset = in.f64(0.25);
            p->end_anchor = in.i32(1);
            p->distance = in.f32(0.45f);
            // The user steps unless only the targets are named: no bits or 0x200000 give the user,
            // 0x400000 the other targets without the user, and 0x600000 both. Unlike look_targets,
            // having no bits does not select the targets.
            p->user_steps = bit(flags, 0x200000) || !bit(flags, 0x400000);
            p->other_targets_step = bit(flags, 0x400000);
            p->hit_targets_step = bit(flags, 0x10000) && bit(flags, 0x400000);
            p->converge = bit(flags, 0x800000);
            return p;
        }
        case 2: {
            auto p = made<damage_t>();
            p->reaction = in.i32(3);
            return p;
        }
        case 3: {
            auto p = made<se_t>();
            p->name = in.text();
            p->volume = in.f32(1.0f);
            p->per_target = in.flag(false);
            return p;
        }
        case 4: {
            auto p = made<hitmark_t>();
            p->mark_id = in.i32(0);
            // This comes from the flags and not from the parameters, so it uses up no element.
            p->at_user = bit(flags, 0x200000);
            return p;
        }
        case 5: {
            auto p = made<effect_t>();
            p->effect_id = in.i32(0);
            p->effect_arg = in.i32(0x220000F1);
            // True by default, so an entry that leaves it out takes part in the schedule pass.
            p->timing_effect = in.flag(true);
            p->from_origin = bit(flags, 0x40000);
            p->from_puppet = bit(flags, 0x1000000);
            return p;
        }
        case 9: {
            auto p = made<shake_t>();
            p->power = in.f32(0.5f);
            p->duration = in.f64(0.5);
            return p;
        }
        case 12: {
            auto p = made<warp_t>();
            p->warp_kind = in.i32(0);
            return p;
        }
        case 14: {
            auto p = made<user_move_t>();
            // An entry without parameters ends the move exactly at point1, walking.
            p->end_anchor = in.i32(1);
            p->end_offset = in.f64(0.0);
            p->run = in.flag(false);
            return p;
        }
        case 15: {
            auto p = made<voice_t>();
            p->voice_id = in.i32(0);
            p->speaker = in.i32(0);
            return p;
        }
        case 16: {
            auto p = made<blow_t>();
            // Only these three values come from the entry; slide_factor and land_time keep their
            // class values of 0.9 and 0.15. Without a time per cell, travel takes no time and only
            // the fixed slide and landing remain.
            p->time_per_cell = in.f32(0.0f);
            p->turn = in.flag(false);
            p->cube_root = in.flag(false);
            return p;
        }
        case 17: {
            auto p = made<singly_t>();
            p->singly_id = in.i32(0);
            return p;
        }
        case 18: {
            auto p = made<alpha_t>();
            p->to = look_targets(flags);
            // A missing alpha gives 0, and missing times give 0 as well.
            p->alpha = in.f32(0.0f);
            p->total_time = in.f32(0.0f);
            p->fade_in_time = in.f32(0.0f);
            p->fade_back_time = in.f32(0.0f);
            return p;
        }
        case 19:
            return made<valets_flash_t>();
        case 20: {
            auto p = made<recipro_t>();
            p->aim = in.i32(0);
            p->go_time = in.f64(0.0);
            p->hold_time = in.f64(0.0);
            p->back_time = in.f64(0.0);
            // Missing offsets become 0 and leave the point where it is, as a NaN offset does when
            // the lunge is emitted.
            p->offset_x = in.f32(0.0f);
            p->offset_y = in.f32(0.0f);
            return p;
        }
        case 21: {
            auto p = made<scale_t>();
            p->to = look_targets(flags);
            p->scale = in.f32(0.0f);
            p->total_time = in.f32(0.0f);
            // Negative values are kept as read, because scale_t::emit takes them as shares of
            // total_time.
            p->scale_up_time = in.f32(0.0f);
            p->scale_back_time = in.f32(0.0f);
            return p;
        }
        case 22:
            return made<end_regard_t>();
        case 23: {
            auto p = made<resume_music_t>();
            p->music_mode = in.i32(0);
            return p;
        }
        case 24: {
            auto p = made<dark_t>();
            // Without parameters the screen goes to half darkness with a wait of zero length.
            p->brightness = in.f32(0.5f);
            p->duration = in.f32(0.0f);
            return p;
        }
        // The caller gets a null pointer for these types and has to check for it before using the
        // part.
        default:
            return nullptr;  // 6, 7, 8, 10, 11, 13 and everything outside 1..24 have no class
    }
}

}  // namespace quenlow::battle::act
