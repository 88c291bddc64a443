// The command chain: how the game's presentation runs over time.
//
// Every visible thing the battle or the camp wants to happen over time (a motion, a
// wait, a message, a call back into the game) is a command node. A node pushed behind
// another before that one ends is a follower: it starts when its predecessor ends.
// Several chains run side by side in one driver container, which its scene core
// advances every sub-step. A join (`stopper_t`) pushed behind the tails of one or
// more chains ends when every tail it watches has been destroyed; `dummy_t` is the
// empty node, which ends at its first drive.
//
// Ownership: the container owns running nodes, predecessors own waiting followers,
// joins watch through weak references. A node ends by `finish` (a command whose work
// is done) or when it is dropped before ending, with its own `on_end` (the maker
// ends it before its destructor runs). An owner may let go of a node through
// `release`, which ends it while its self reference still works. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/advancer.h"
#include "engine/pre_shared.h"
#include "olib/ptr_container.h"

namespace quenlow::driver {

class node_t;
class stopper_t;
namespace detail {
class container_t;
}

using predicate_t = std::function<bool(node_t&)>;

// Everything that accepts followers.
class has_push_t {
public:
    virtual ~has_push_t() = default;
    // Pushes a follower (null means a new dummy) and returns it.
    virtual std::shared_ptr<node_t> push(std::shared_ptr<node_t> follower) = 0;
    // Joins into `stopper` (made when empty) the tails accepted by the predicate;
    // returns the stopper reference.
    virtual std::shared_ptr<stopper_t>& join_into_if(std::shared_ptr<stopper_t>& stopper,
                                                     const predicate_t& predicate) = 0;
    // A new join node behind the tails accepted by the predicate.
    virtual std::shared_ptr<node_t> join_if(const predicate_t& predicate) = 0;
    virtual std::shared_ptr<stopper_t>& join_into(std::shared_ptr<stopper_t>& stopper) = 0;
    virtual std::shared_ptr<node_t> join() = 0;
};

// Nodes that must be driven every frame. The result is not used by the drive pass.
class has_on_drive_t {
public:
    virtual ~has_on_drive_t() = default;
    virtual bool on_drive() = 0;
};

class node_t : public has_push_t, public pre_shared::detail::_has_weak_this_t<node_t> {
public:
    node_t() = default;
    node_t(const node_t&) = delete;
    node_t& operator=(const node_t&) = delete;
    // A node dropped before its end still ends (and, while its container exists,
    // starts its followers); followers left waiting are released unstarted. Made by
    // make_pre_shared, it ends with its own `on_end` however its last reference goes;
    // the end in the destructor is the fallback for nodes made otherwise.
    ~node_t() override;
    void pre_shared_before_destroy() {
        if (!ended_) end(false);
    }

    std::shared_ptr<node_t> push(std::shared_ptr<node_t> follower) override;
    std::shared_ptr<stopper_t>& join_into_if(std::shared_ptr<stopper_t>& stopper,
                                             const predicate_t& predicate) override;
    std::shared_ptr<node_t> join_if(const predicate_t& predicate) override;
    std::shared_ptr<stopper_t>& join_into(std::shared_ptr<stopper_t>& stopper) override;
    std::shared_ptr<node_t> join() override;

    // Registers the node in a detail container and calls `on_start` (once per node).
    // Throws std::bad_weak_ptr when the container no longer exists.
    void start(const std::weak_ptr<detail::container_t>& container);
    // Ends the node and starts its followers; `drive_now` drives the started
    // followers at once (dummies and joins end with it, so that chains of them
    // collapse within one drive pass).
    void end(bool drive_now);
    // What a command calls when its work is done.
    void finish();

    bool started() const { return started_; }
    bool ended() const { return ended_; }
    // Followers waiting for this node to end, in push order.
    const std::vector<std::shared_ptr<node_t>>& followers() const { return followers_; }
    // The detail container the node was started in (empty before its start).
    std::shared_ptr<detail::container_t> container() const { return container_.lock(); }

protected:
    virtual void on_start() {}
    virtual void on_end() {}

private:
    friend class container_t;
    // Gives a node handed in by shared reference its weak self reference.
    static void adopt(const std::shared_ptr<node_t>& node);

    std::weak_ptr<detail::container_t> container_;
    std::vector<std::shared_ptr<node_t>> followers_;
    bool started_ = false;
    bool ended_ = false;
};

// A join: ends when every watched node has been destroyed (not merely ended).
class stopper_t : public node_t, public has_on_drive_t {
public:
    bool on_drive() override;
    // Adds a node to watch.
    void watch(const std::shared_ptr<node_t>& node) { watched_.push_back(node); }
    std::size_t watched_count() const { return watched_.size(); }

protected:
    void on_start() override;

private:
    void check();
    std::vector<std::weak_ptr<node_t>> watched_;
};

// The empty node: ends at its first drive.
class dummy_t : public node_t, public has_on_drive_t {
public:
    bool on_drive() override;
};

std::shared_ptr<node_t> make_dummy();

// Lets go of an owning reference to a node. When it was the last one and the node has
// not ended, the node ends first (as it would in its destructor, but with its own
// `on_end`); a node that other references still keep is left alone.
void release(std::shared_ptr<node_t> node);

class container_t;

namespace detail {

// The per-frame part of a driver container: an advancer node of its scene core.
class container_t : public advancer::node_t {
public:
    explicit container_t(driver::container_t* owner, int32_t priority);
    // Releases the running nodes (see `release`); having no container any more, they
    // start none of their followers.
    ~container_t() override;

    // The drive pass over every running drivable node, then `on_idle` when the last
    // running node ended without followers since the previous advance.
    void advance(const inputter::state_t& state) override;
    // True when no running node is left.
    bool empty();
    // One advance outside the core's step; true while a running node remains.
    bool drive_once(double step);

    driver::container_t* owner;  // cleared when the driver container goes
    ptr_container::container_t<driver::node_t, ptr_container::none_key, ptr_container::shared_ref> nodes;
    ptr_container::container_t<has_on_drive_t> drivers;
    bool idle_pending = false;
    std::weak_ptr<container_t> self;
};

}  // namespace detail

// Runs chains side by side; joins over everything it runs.
class container_t : public has_push_t {
public:
    container_t() = default;
    container_t(const container_t&) = delete;
    container_t& operator=(const container_t&) = delete;
    ~container_t() override;

    // Starts the node (null means a new dummy) at once and returns it.
    std::shared_ptr<node_t> push(std::shared_ptr<node_t> node) override;
    // The joins over the tails of every running node.
    std::shared_ptr<stopper_t>& join_into_if(std::shared_ptr<stopper_t>& stopper,
                                             const predicate_t& predicate) override;
    std::shared_ptr<node_t> join_if(const predicate_t& predicate) override;
    std::shared_ptr<stopper_t>& join_into(std::shared_ptr<stopper_t>& stopper) override;
    std::shared_ptr<node_t> join() override;

    // Callers name the joins over everything running "after all"; same operations.
    std::shared_ptr<stopper_t>& after_all_into_if(std::shared_ptr<stopper_t>& stopper,
                                                  const predicate_t& predicate) {
        return join_into_if(stopper, predicate);
    }
    std::shared_ptr<node_t> after_all_if(const predicate_t& predicate) { return join_if(predicate); }
    std::shared_ptr<stopper_t>& after_all_into(std::shared_ptr<stopper_t>& stopper) {
        return join_into(stopper);
    }
    std::shared_ptr<node_t> after_all() { return join(); }

    // Called when the container runs out of nodes; empty when made.
    std::function<void()> on_idle;
    std::shared_ptr<detail::container_t> detail;

private:
    std::vector<std::shared_ptr<node_t>> running_tails(const predicate_t* predicate);
};

// Makes a driver container whose chains are driven by `advancers` (a weak entry)
// with the given advancer priority.
std::shared_ptr<container_t> make_driver_container(advancer::container_t& advancers, int32_t priority);

}  // namespace quenlow::driver
