// Self-removing nodes: how a scene core owns its nodes.
//
// A core keeps its nodes in an owner array of shared references; containers refer to
// them weakly. A node leaves the scene by `suicide`, which takes its reference out of
// the owner array, or when the owner array is torn down with the core. Nodes that
// also derive from `has_on_suicide` are told which of the two happened.
#pragma once

#include <memory>
#include <vector>

namespace quenlow::suicider {

class node_t;
using owner_t = std::vector<std::shared_ptr<node_t>>;

class has_on_suicide {
public:
    virtual ~has_on_suicide() = default;
    // false: the node removed itself; true: its owner is being destroyed.
    virtual void on_suicide(bool owner_ends) = 0;
};

class node_t {
public:
    node_t() = default;
    node_t(const node_t&) = delete;
    node_t& operator=(const node_t&) = delete;
    virtual ~node_t() = default;

    // Takes the owning reference out of the owner array (searching from the end, the
    // others keep their order), clears `owner`, tells `on_suicide(false)`, then drops
    // the reference (the node may be destroyed here). False when the node had no owner.
    bool suicide();
    // The first half of `suicide`: hands the owning reference to the caller.
    std::shared_ptr<node_t> detach();

    owner_t* owner = nullptr;  // the owning array, null while unowned
};

// Appends a node to an owner array and records the owner in it.
void adopt(owner_t& owner, std::shared_ptr<node_t> node);
// Owner teardown: from the last reference to the first, clears `owner`, tells
// `on_suicide(true)` and drops the reference.
void release_all(owner_t& owner);

}  // namespace quenlow::suicider
