/*
 * Moves nodes into and out of an owner array, clearing a node's owner before its callback runs, so
 * a suicide called from inside that callback returns false.
 */
#include "engine/suicider.h"

namespace quenlow::suicider {

std::shared_ptr<node_t> node_t::detach() {
    if (!owner) return nullptr;
    owner_t& array = *owner;
    owner = nullptr;
    for (auto it = array.rbegin(); it != array.rend(); ++it) {
        if (it->get() == this) {
            std::shared_ptr<node_t> ref = std::move(*it);
            // base() of a reverse iterator lies one past its element, hence the step: for index 2,
            // it.base() is 3 and next(it).base() is 2.
            array.erase(std::next(it).base());
            return ref;
        }
    }
    return nullptr;
}

bool node_t::suicide() {
    if (!owner) return false;
    // Holding the reference here keeps the node alive through its own callback.
    std::shared_ptr<node_t> ref = detach();
    if (auto* notified = dynamic_cast<has_on_suicide*>(this)) notified->on_suicide(false);
    ref.reset();  // `this` may be gone from here on
    return true;
}

void adopt(owner_t& owner, std::shared_ptr<node_t> node) {
    if (!node) return;
    node->owner = &owner;
    owner.push_back(std::move(node));
}

void release_all(owner_t& owner) {
    // Nodes may remove others while being told, so the array is re-read every time.
    while (!owner.empty()) {
        std::shared_ptr<node_t> ref = std::move(owner.back());
        owner.pop_back();
        if (!ref) continue;
        ref->owner = nullptr;
        if (auto* notified = dynamic_cast<has_on_suicide*>(ref.get())) notified->on_suicide(true);
        ref.reset();
    }
}

}  // namespace quenlow::suicider
