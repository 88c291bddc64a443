// Per-frame nodes: everything in a scene that moves with time (command chains,
// holders, boosters, camera followers) is an advancer node, advanced once per
// sub-step of its scene core in ascending priority.
#pragma once

#include <cstdint>

#include "engine/inputter.h"
#include "olib/ptr_container.h"

namespace quenlow::advancer {

// Advanced by every addition to any advancer container.
inline uint32_t order_stamp = 0;

class node_t {
public:
    virtual ~node_t() = default;
    virtual void advance(const inputter::state_t& state) = 0;

    int32_t priority = 0;  // lower runs first
};

struct order_key {
    static uint32_t& stamp() { return order_stamp; }
    static bool less(const node_t& a, const node_t& b) { return a.priority < b.priority; }
};

class container_t : public ptr_container::container_t<node_t, order_key> {
public:
    // Re-sorts when due, then advances every live node with the record.
    void for_each(const inputter::state_t& state) {
        sort_if_due();
        ptr_container::container_t<node_t, order_key>::for_each([&](node_t& node) { node.advance(state); });
    }
};

}  // namespace quenlow::advancer
