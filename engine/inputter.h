// Input nodes and the record a core step hands to every input and per-frame node.
//
// A scene core offers its step record to its input container once per sub-step. The
// container calls its nodes by ascending priority; a node may take the input lock
// (the container's `lock`), which makes it the first to receive every record while
// the others still follow. Nodes are owned elsewhere; the container refers to them
// weakly (see ptr_container.h).
#pragma once

#include <cstdint>
#include <memory>

#include "olib/ptr_container.h"

namespace input_info {
class input_inf_t;
}

namespace quenlow::inputter {

class node_t;
class container_t;

// The step record. Filled by the core at the start of each step; the input pass sets
// `current_node` while it calls a node.
struct state_t {
    double raw_step = 0.0;  // after the speed and fast-forward factors
    double step = 0.0;      // what nodes use: raw_step, or 0 when not running or held
    uint8_t window_active = 0;
    uint8_t is_top = 0;  // the core's process is the top process
    uint8_t running = 0;
    uint8_t accepts_input = 0;
    uint8_t hold = 0;
    uint8_t fast_forward = 0;
    container_t* inputters = nullptr;
    input_info::input_inf_t* cursor = nullptr;  // the core's pointing state, may be null
    uint8_t input_allowed = 0;
    std::weak_ptr<node_t> current_node;
};

// Advanced by every addition to any input container.
inline uint32_t order_stamp = 0;

class node_t {
public:
    virtual ~node_t() = default;
    virtual void on_input(state_t& state) = 0;

    int32_t priority = 0;  // lower runs first
    // Filled when the node is added to an input container, so that it can hand
    // itself to the container's `lock`.
    std::weak_ptr<node_t> self;
};

struct order_key {
    static uint32_t& stamp() { return order_stamp; }
    static bool less(const node_t& a, const node_t& b) { return a.priority < b.priority; }
};

class container_t : public ptr_container::container_t<node_t, order_key> {
public:
    // Adds a node and remembers the node's own weak reference in it.
    template <class U>
    std::shared_ptr<U> add(std::shared_ptr<U> node) {
        if (node) {
            std::shared_ptr<node_t> base = node;
            if (base->self.expired()) base->self = base;
        }
        return ptr_container::container_t<node_t, order_key>::add(std::move(node));
    }

    // The input pass: re-sorts when due, offers the record to the lock holder first,
    // then to every other live node.
    void run(state_t& state);

    // The node that holds the input lock, empty when none.
    std::weak_ptr<node_t> lock;
};

// The same modifier key on the other side of the keyboard (DirectInput codes: left and
// right Control, Shift, Alt and Windows keys); 0 for every other code.
uint8_t other_side_key(uint8_t key);

}  // namespace quenlow::inputter
