// Motions that change an actor's height, size, look or existence over time: a quick
// rise, a hop in place, a fall onto the floor or into a pit, growing with height,
// trailing after-images and the death fade that removes the actor.
//
// All are sustained actor commands (no actor at the start: they end at once; the
// actor gone: they finish) that act only in running sub-steps. `hiscale_t` and
// `blur_t` last exactly as long as the token their caller holds; after-images outlive
// the blur that made them and fade on their own. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>

#include "battle/actors/commands.h"
#include "battle/actors/figure.h"
#include "battle/actors/motions.h"
#include "engine/suicider.h"

namespace quenlow::Interface {

// A rise from start_height to target_height over `duration`, eased by the exponent.
class vertical_move_t : public sustained_move_actor_command_t, public advancer::node_t {
public:
    vertical_move_t(std::weak_ptr<implement_t> owner, int32_t unit, double seconds, double power, float from,
                    float to)
        : sustained_move_actor_command_t(std::move(owner), unit),
          duration(seconds),
          exponent(power),
          start_height(from),
          target_height(to) {}
    void advance(const inputter::state_t& state) override;
    double elapsed = 0.0, duration, exponent;
    float start_height, target_height;

protected:
    // After each position update, with the new height.
    virtual void on_height(actor_t&, float) {}
};

// Straight up from the floor to 60 world units in about 0.155 s.
class launch_t : public vertical_move_t {
public:
    static constexpr float kHeight = 60.0f;
    static double seconds();
    launch_t(std::weak_ptr<implement_t> owner, int32_t unit)
        : vertical_move_t(std::move(owner), unit, seconds(), 1.0, 0.0f, kHeight) {}
};

// A hop in place along the arc through (0, 0), (0.5, height), (1, 0), walked up to
// `span` of the way over `duration` (span 1 lands, 0.5 ends at the top).
class toss_t : public sustained_move_actor_command_t, public advancer::node_t {
public:
    toss_t(std::weak_ptr<implement_t> owner, int32_t unit, float height, double seconds, double span_of_arc);
    void advance(const inputter::state_t& state) override;
    double elapsed = 0.0, duration, span;
    quadratic_t arc;
};

// A fall from the current height at 120 fixed sub-steps per second of game time; the
// rate scales how fast the velocity grows. Lands exactly on `floor`.
class fall_t : public sustained_move_actor_command_t, public advancer::node_t {
public:
    static constexpr double kGravity = 9.80665;
    fall_t(std::weak_ptr<implement_t> owner, int32_t unit, float floor_height, double fall_rate);
    void advance(const inputter::state_t& state) override;
    float floor;
    double gravity = kGravity;
    double velocity = 0.0;  // world units per sub-step
    double accumulator = 0.0;
    double rate;

protected:
    virtual void on_height(actor_t&, float) {}
};

// Falls onto the floor.
class subside_t : public fall_t {
public:
    subside_t(std::weak_ptr<implement_t> owner, int32_t unit, double fall_rate)
        : fall_t(std::move(owner), unit, 0.0f, fall_rate) {}
};

// Falls through the floor into a pit: once at or below the floor the figure stops
// being clipped there and is no longer pulled toward the camera, so the floor in
// front hides it. The clipping is not restored.
class drop_t : public fall_t {
public:
    static constexpr float kPitFloor = -52.5f;
    drop_t(std::weak_ptr<implement_t> owner, int32_t unit, double fall_rate)
        : fall_t(std::move(owner), unit, kPitFloor, fall_rate) {}
    std::shared_ptr<float> pit_request;

protected:
    void on_height(actor_t& actor, float height) override;
    void on_actor_end(actor_t* actor) override;
};

// Scales the actor with the square root of its height: target_scale at the reference
// height, normal size on the floor. Back to normal size when the token expires.
class hiscale_t : public sustained_actor_command_t, public advancer::node_t {
public:
    hiscale_t(std::weak_ptr<implement_t> owner, int32_t unit, std::weak_ptr<void> holder, float reference_height,
              float scale);
    void advance(const inputter::state_t& state) override;
    std::weak_ptr<void> token;
    float reference;  // the square root of the reference height
    float target_scale;
};

// Leaves an after-image of the actor every 0.025 s while the token lives.
class blur_t : public sustained_actor_command_t, public advancer::node_t {
public:
    static constexpr double kInterval = 0.025;
    blur_t(std::weak_ptr<implement_t> owner, int32_t unit, std::weak_ptr<void> holder)
        : sustained_actor_command_t(std::move(owner), unit), token(std::move(holder)) {}
    void advance(const inputter::state_t& state) override;
    std::weak_ptr<void> token;
    double interval = kInterval;
    double timer = std::numeric_limits<double>::min();  // the smallest normal double: the first image comes on the first running step

    // One after-image: turns blue, darkens and fades out over 0.3 s, then removes itself.
    class fadeout_t : public advancer::node_t, public suicider::node_t {
    public:
        static constexpr double kSeconds = 0.3;
        explicit fadeout_t(std::shared_ptr<figure_t> copy);
        void advance(const inputter::state_t& state) override;
        void apply(double progress);
        std::shared_ptr<figure_t> image;
        std::shared_ptr<double> alpha;
        std::shared_ptr<std::array<float, 4>> colour;
        double elapsed = 0.0;
        double duration = kSeconds;
    };
};

// The death motion: fades the actor out over 0.5 s (at once when instant), then
// erases it; its puppet stays invisible until the core's next step.
class dead_t : public sustained_actor_command_t, public advancer::node_t {
public:
    dead_t(std::weak_ptr<implement_t> owner, int32_t unit, bool at_once)
        : sustained_actor_command_t(std::move(owner), unit), instant(at_once) {}
    void advance(const inputter::state_t& state) override;
    std::shared_ptr<double> fade;
    bool instant;

protected:
    void on_actor_start(actor_t& actor) override;
};

}  // namespace quenlow::Interface
