// The motion commands: sustained actor commands that move an actor over frames.
//
// Each looks its actor up when it starts (none: it ends at once), moves it on every
// running sub-step through `actor_t::set_position`, and finishes itself when done or
// when the actor has gone. Horizontal moves leave a moving token with the actor while
// they run, boost the core's advancing near their end, and hand their overshoot to
// the actor's next horizontal move, which catches it up in its first sub-step.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "battle/actors/commands.h"
#include "battle/actors/figure.h"
#include "battle/base/cells.h"

namespace quenlow::Interface {

// {a, b, c, s}: y = a (p + s)^2 + b (p + s) + c.
using quadratic_t = std::array<float, 4>;
quadratic_t quadratic_through(float x0, float y0, float x1, float y1, float x2, float y2);
float quadratic_at(const quadratic_t& q, float p);
// Gauss-Jordan elimination on a 3x4 matrix stored column by column, no row exchange.
void gauss_jordan_3x4(double m[12]);

// World position of a cell, NaN for an unset coordinate.
vec3 cell_target(stratum::cell_t cell);

// Where grey smoke puffs go (the grey smoke effect by default).
std::function<void(const vec3& position, float size)>& smoke_puff();

class horizontal_move_t : public sustained_move_actor_command_t, public advancer::node_t {
public:
    horizontal_move_t(std::weak_ptr<implement_t> owner, int32_t unit, stratum::cell_t cell, double seconds,
                      double power);
    void advance(const inputter::state_t& state) override;

    std::shared_ptr<int> moving_token;
    stratum::cell_t target_cell;
    vec3 start{};
    vec3 target;
    double elapsed = 0.0;
    double boost_time;
    double duration;
    double exponent;

protected:
    void on_actor_start(actor_t& actor) override;
    void on_actor_end(actor_t* actor) override;
    void step_by(actor_t& actor, double dt);
};

class fly_t : public horizontal_move_t {
public:
    using horizontal_move_t::horizontal_move_t;
};

class animated_horizontal_move_t : public horizontal_move_t {
public:
    using horizontal_move_t::horizontal_move_t;
};

class run_t : public animated_horizontal_move_t {
public:
    using animated_horizontal_move_t::animated_horizontal_move_t;
    int32_t anime_state = 9;
    std::shared_ptr<void> passive;

protected:
    void on_actor_start(actor_t& actor) override;
    void on_actor_end(actor_t* actor) override;
};

class move2_t : public sustained_move_actor_command_t, public advancer::node_t {
public:
    move2_t(std::weak_ptr<implement_t> owner, int32_t unit, stratum::cell_t cell, int32_t facing,
            double seconds, bool with_smoke);
    void advance(const inputter::state_t& state) override;
    vec3 start;
    vec3 target;
    double elapsed = 0.0, duration;
    bool smoke;
    double smoke_timer = 0.025;
    int32_t direction;
};

class recipro_t : public sustained_move_actor_command_t, public advancer::node_t {
public:
    recipro_t(std::weak_ptr<implement_t> owner, int32_t unit, stratum::cell_t home_cell,
              const std::array<float, 2>& point, double d1, double d2, double d3);
    void advance(const inputter::state_t& state) override;
    vec3 start;
    double out_time;
    vec3 target;
    double back_start;
    vec3 home;
    double end_time;
    int32_t phase = 0;
    double elapsed = 0.0;
};

class step_t : public sustained_move_actor_command_t, public advancer::node_t {
public:
    // `point` in cell units replaces the point `distance` cells along the direction.
    step_t(std::weak_ptr<implement_t> owner, int32_t unit, stratum::cell_t cell, int32_t direction,
           float out_height, double out_time, double hold, double back_time, std::shared_ptr<void> warp,
           float distance, float back_height, const std::array<float, 2>* point);
    void advance(const inputter::state_t& state) override;
    stratum::cell_t cell;
    int32_t direction;
    vec3 start;
    vec3 target;
    vec3 home;
    double out_elapsed = 0.0, out_time, back_elapsed = 0.0, back_time, hold;
    float out_height, back_height;
    quadratic_t out_arc{}, back_arc{};
    std::shared_ptr<void> warp;
    std::shared_ptr<void> executor;
    // Gives the warp's executor for the actor (the warp sequence installs it).
    static std::function<std::shared_ptr<void>(const std::shared_ptr<void>& warp, actor_t& actor)>&
    executor_of();
};

class dynamic_t : public sustained_move_actor_command_t, public advancer::node_t {
public:
    dynamic_t(std::weak_ptr<implement_t> owner, int32_t unit, int32_t partner_unit, const std::string& point,
              double seconds, float arc);
    void advance(const inputter::state_t& state) override;
    std::weak_ptr<actor_t> partner;
    std::unique_ptr<puppet::locater_t> partner_locater, own_locater;
    double elapsed = 0.0, duration;
    float arc_height;
    vec3 start{}, partner_point{};
    // The actor's ground position less its own point; zero until a locater measures it
    // (figures without points land their ground position on the partner's point).
    vec3 offset{0, 0, 0};
    quadratic_t arc{};

protected:
    void on_actor_start(actor_t& actor) override;
    void rebuild();
};

class unit_wait_t : public sustained_actor_command_t, public advancer::node_t {
public:
    unit_wait_t(std::weak_ptr<implement_t> owner, int32_t unit, std::weak_ptr<void> watched)
        : sustained_actor_command_t(std::move(owner), unit), token(std::move(watched)) {}
    void advance(const inputter::state_t& state) override;
    std::weak_ptr<void> token;
};

}  // namespace quenlow::Interface
