#include "engine/inputter.h"

namespace quenlow::inputter {

void container_t::run(state_t& state) {
    sort_if_due();
    auto locked = lock.lock();
    if (locked) {
        state.current_node = locked;
        locked->on_input(state);
    }
    // The lock holder is compared by address only: it may have been released by now.
    const node_t* skip = locked.get();
    for_each([&](node_t& node) {
        if (&node == skip) return;
        state.current_node = node.self.expired() ? std::weak_ptr<node_t>() : node.self;
        node.on_input(state);
    });
    state.current_node.reset();
}

uint8_t other_side_key(uint8_t key) {
    switch (key) {
        case 29:
            return 157;  // Control
        case 157:
            return 29;
        case 42:
            return 54;  // Shift
        case 54:
            return 42;
        case 56:
            return 184;  // Alt
        case 184:
            return 56;
        case 219:
            return 220;  // Windows
        case 220:
            return 219;
        default:
            return 0;
    }
}

}  // namespace quenlow::inputter
