// The motion parts: what one entry of a motion shows when an action plays it.
//
// Each class is made once from its "btMotion" entry (make_part) and shared by every
// presentation. At the part's resolved time the emit pass hands it two heads, the
// user timeline's node and the main timeline's node, and the part pushes its facade
// commands behind one of them. The step, the timed effect and the user's move also
// take part in the schedule pass and move the action's timing points; the knock-back
// lengthens the motion there too.
#pragma once

#include <cstdint>
#include <limits>

#include "battle/act/motion_table.h"

namespace quenlow::battle::act {

// ---- steps, hits, sounds and effects ----

// The user's step toward its target and the flinch of the targets.
class step_t : public part_t {
public:
    bool needs_schedule() const override { return true; }
    void schedule(emit_context_t& context, action_t& action, double time,
                  timing_t& timing) const override;
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    float go_height = 0.0f;
    float back_height = std::numeric_limits<float>::quiet_NaN();  // NaN: 3/4 of go_height
    double go_time = 0.1;
    double back_time = std::numeric_limits<double>::quiet_NaN();  // NaN: 0.1 s
    double end_offset = 0.25;
    int32_t end_anchor = 1;  // 1 point3 + hit span, 2 point4, 3 point5, else point7
    float distance = 0.45f;  // cells, or the share of the way to the converge point
    bool user_steps = true;
    bool other_targets_step = false;
    bool hit_targets_step = false;
    bool converge = false;
};

// The targets' hit reactions: bit 0 the reaction animation, bit 1 the turn to the
// push direction; 0 only reveals hidden targets.
class damage_t : public part_t {
public:
    bool is_damage() const override { return true; }
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    int32_t reaction = 3;
};

class se_t : public part_t {
public:
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    counted_string_t name;
    float volume = 1.0f;
    bool per_target = false;  // a strong hit plays the hit sound in its place
};

class voice_t : public part_t {
public:
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    int32_t voice_id = 0;
    int32_t speaker = 0;  // a race id; 0 the user's race
};

class hitmark_t : public part_t {
public:
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    int32_t mark_id = 0;  // 0 none; 52 chooses per target
    bool at_user = false;
};

class singly_t : public part_t {
public:
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    int32_t singly_id = 0;
};

// A travelling effect; with `timing_effect` its travel moves the hit.
class effect_t : public part_t {
public:
    bool needs_schedule() const override { return timing_effect; }
    void schedule(emit_context_t& context, action_t& action, double time,
                  timing_t& timing) const override;
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    int32_t effect_id = 0;
    int32_t effect_arg = 0x220000F1;  // a range id or a target code
    bool timing_effect = true;
    bool from_origin = false;  // aim from where the user stood when the action was made
    bool from_puppet = false;  // start at the user's puppet
};

// ---- movement and looks ----

// The user's approach to where it acts from.
class user_move_t : public part_t {
public:
    bool needs_schedule() const override { return true; }
    void schedule(emit_context_t& context, action_t& action, double time,
                  timing_t& timing) const override;
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    int32_t end_anchor = 1;  // 0 start, 1 point1, 2 point3, 3 point4, 4 point5, else point7
    double end_offset = 0.0;
    bool run = false;
};

// A lunge toward a point and back.
class recipro_t : public part_t {
public:
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    int32_t aim = 0;  // 1 the centre of the user's cell, else the top-left of where it stands
    double go_time = 0.0;
    double hold_time = 0.0;
    double back_time = 0.0;
    float offset_x = 0.0f;
    float offset_y = 0.0f;
};

// The knock-back of the targets and of the units they are pushed into.
class blow_t : public part_t {
public:
    void schedule(emit_context_t& context, action_t& action, double time,
                  timing_t& timing) const override;
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    double time_per_cell = 0.0;
    bool turn = false;
    bool cube_root = false;
    float slide_factor = 0.9f;
    double land_time = 0.15;

    // Travel time between two cells, and the same for a slide in a direction.
    double travel(stratum::cell_t a, stratum::cell_t b) const;
    double slide(int32_t direction, stratum::cell_t a, stratum::cell_t b) const;
};

class warp_t : public part_t {
public:
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    int32_t warp_kind = 0;  // 1 out, 2 in
};

// Which units a look change applies to; none set means all three.
struct look_targets_t {
    bool to_user = false;
    bool to_other_targets = false;
    bool to_hit_targets = false;
};

class alpha_t : public part_t {
public:
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    look_targets_t to;
    double alpha = 0.0;
    double total_time = 0.0;
    double fade_in_time = 0.0;
    double fade_back_time = 0.0;
};

class scale_t : public part_t {
public:
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    look_targets_t to;
    float scale = 0.0f;
    double total_time = 0.0;
    double scale_up_time = 0.0;    // negative: that share of total_time
    double scale_back_time = 0.0;  // negative: that share of total_time
};

class shake_t : public part_t {
public:
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    float power = 0.5f;
    double duration = 0.5;
};

class dark_t : public part_t {
public:
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    double brightness = 0.5;  // what stays visible
    double duration = 0.0;
};

class valets_flash_t : public part_t {
public:
    bool is_valets_flash() const override { return true; }
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;
};

class end_regard_t : public part_t {
public:
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;
};

class resume_music_t : public part_t {
public:
    void emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double time,
              const timing_t& timing, bool has_second_motion) const override;

    int32_t music_mode = 0;  // 1 fade out, 2 stop
};

}  // namespace quenlow::battle::act
