// The presentation command nodes: what every facade operation returns.
//
// A command is a driver node holding a weak reference to the battle's implement
// object, so that a command run after the battle has ended does nothing. Moment
// commands do their work when they start and end in the same call; sustained ones
// register with the scene core (per-frame, draw, 3D rendering) while they run. Actor commands look
// their actor up by unit id when they start: without one a moment command skips its
// work and a sustained one ends at once; either way the chain goes on.
//
// The waits end after a time, when a watched object dies, or when the scenario
// queue is empty; `odd_t` also matches every unit's barrier predicate.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/advancer.h"
#include "engine/driver.h"
#include "engine/suicider.h"

namespace quenlow::Interface {

class implement_t;
class actor_t;

class command_t : public driver::node_t {
public:
    explicit command_t(std::weak_ptr<implement_t> owner) : implement(std::move(owner)) {}
    std::weak_ptr<implement_t> implement;
};

class moment_command_t : public command_t {
public:
    using command_t::command_t;
};

class sustained_command_t : public command_t {
public:
    using command_t::command_t;

protected:
    void on_start() override { register_by_type(); }
    void on_end() override { unregister_by_type(); }
    // Adds the node to the core's per-frame and draw containers and the 3D layer's
    // rendered list, as it is of those kinds.
    void register_by_type();
    void unregister_by_type();
};

class callback_t : public moment_command_t {
public:
    callback_t(std::weak_ptr<implement_t> owner, std::function<void()> f)
        : moment_command_t(std::move(owner)), function(std::move(f)) {}
    std::function<void()> function;

protected:
    void on_start() override;
    virtual void run();
};

class has_actor_t {
public:
    explicit has_actor_t(int32_t unit_id) : unit(unit_id) {}
    virtual ~has_actor_t() = default;
    int32_t unit;
};

class has_actors_t {
public:
    explicit has_actors_t(std::vector<int32_t> unit_ids);
    virtual ~has_actors_t() = default;
    std::vector<int32_t> units;  // ascending
};

class moment_actor_command_t : public moment_command_t, public has_actor_t {
public:
    moment_actor_command_t(std::weak_ptr<implement_t> owner, int32_t unit_id)
        : moment_command_t(std::move(owner)), has_actor_t(unit_id) {}
};

class actor_callback_t : public moment_actor_command_t {
public:
    actor_callback_t(std::weak_ptr<implement_t> owner, int32_t unit_id, std::function<void(actor_t&)> f)
        : moment_actor_command_t(std::move(owner), unit_id), function(std::move(f)) {}
    std::function<void(actor_t&)> function;

protected:
    void on_start() override;
    virtual void run();
    virtual void run_on(actor_t& actor);
};

class sustained_actor_command_t : public sustained_command_t, public has_actor_t {
public:
    sustained_actor_command_t(std::weak_ptr<implement_t> owner, int32_t unit_id)
        : sustained_command_t(std::move(owner)), has_actor_t(unit_id) {}
    std::weak_ptr<actor_t> actor;

protected:
    void on_start() final;
    void on_end() final;
    // The command's own start and end with its actor (the end's may be null).
    virtual void on_actor_start(actor_t&) {}
    virtual void on_actor_end(actor_t*) {}
    // The running actor (the started one, else a lookup by unit); empty when gone.
    std::shared_ptr<actor_t> current_actor();
    // The actor a motion moves in this sub-step: empty on a step that does not run,
    // after the end, and when the actor has gone (the command then finishes).
    std::shared_ptr<actor_t> actor_to_move(const inputter::state_t& state);
};

class sustained_move_actor_command_t : public sustained_actor_command_t {
public:
    using sustained_actor_command_t::sustained_actor_command_t;
};

// ---- waits ----------------------------------------------------------------------

class wait_time_t : public sustained_command_t, public advancer::node_t {
public:
    wait_time_t(std::weak_ptr<implement_t> owner, double seconds)
        : sustained_command_t(std::move(owner)), remaining(seconds) {}
    void advance(const inputter::state_t& state) override;
    double remaining;
};

class wait_watch_t : public sustained_command_t, public advancer::node_t {
public:
    wait_watch_t(std::weak_ptr<implement_t> owner, std::weak_ptr<void> object)
        : sustained_command_t(std::move(owner)), watched(std::move(object)) {}
    void advance(const inputter::state_t& state) override;
    std::weak_ptr<void> watched;
};

// A watch that every barrier waits for.
class odd_t : public wait_watch_t {
public:
    using wait_watch_t::wait_watch_t;
};

class wait_adv_t : public sustained_command_t, public advancer::node_t {
public:
    using sustained_command_t::sustained_command_t;
    void advance(const inputter::state_t& state) override;
};

// ---- barrier predicates -----------------------------------------------------------

// Whether a node concerns the unit (or any of the units); an ended node never does,
// an odd wait always.
bool node_concerns(driver::node_t& node, int32_t unit);
bool node_concerns_any(driver::node_t& node, const std::vector<int32_t>& sorted_units);
driver::predicate_t is_actor(int32_t unit);
driver::predicate_t is_actors(std::vector<int32_t> units);

// Whether a step record lets per-frame presentation nodes act.
inline bool running(const inputter::state_t& state) {
    return state.running != 0;
}
inline bool foremost(const inputter::state_t& state) {
    return state.running != 0 && state.is_top != 0;
}

template <class T, class... Args>
std::shared_ptr<T> make_command(Args&&... args) {
    return pre_shared::make_pre_shared<T>(std::forward<Args>(args)...);
}

}  // namespace quenlow::Interface
