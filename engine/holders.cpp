/*
 * Keeps objects alive through nodes that test an end condition as the core advances them: a holder
 * reporting done, a countdown, or a watched object expiring. The make functions build a node, add
 * it to the core's advancers and then have the core adopt it. Once the condition is met, a node
 * drops what it holds before it removes itself.
 */
#include "engine/holders.h"

#include "engine/core.h"

namespace quenlow::core::TAKE_ALONG_HOLDER {

implement_t::implement_t(std::shared_ptr<holder_i> held)
    : holder_ref_(std::move(held)), holder_(holder_ref_.get()) {}

void implement_t::advance(const inputter::state_t&) {
    if (!attached() || !holder_) return;
    holder_->update();
    if (!holder_->done()) return;
    // The holder goes with the implement's removal, also while others keep the implement.
    auto keep = std::move(holder_ref_);
    holder_ = nullptr;
    suicide();
}

std::shared_ptr<implement_t> make_take_along(core_t& core, std::shared_ptr<holder_i> holder) {
    auto implement = make_pre_shared<implement_t>(std::move(holder));
    core.advancers.add(implement);
    core.adopt(implement);
    return implement;
}

}  // namespace quenlow::core::TAKE_ALONG_HOLDER

namespace quenlow::general {

// The list moves into a local first, so a destructor that runs during the clear finds `held`
// already empty. Removal comes last, after the final use of a member.
void detail::holder_t::release_and_remove() {
    auto released = std::move(held);
    held.clear();
    released.clear();
    suicide();
}

void unsell_t::advance(const inputter::state_t& state) {
    if (!state.running) return;
    // With 1.0 second left and steps of 0.25, the objects go on the fourth running step; a start
    // of zero or less releases them on the first.
    seconds -= state.step;
    if (seconds <= 0.0) release_and_remove();
}

void watcher_1_t::advance(const inputter::state_t& state) {
    if (!state.running) return;
    if (watched.expired()) release_and_remove();
}

std::shared_ptr<unsell_t> make_unsell(core::core_t& core, double seconds,
                                      std::vector<std::shared_ptr<void>> held) {
    auto holder = make_pre_shared<unsell_t>(seconds);
    holder->held = std::move(held);
    core.advancers.add(holder);
    core.adopt(holder);
    return holder;
}

std::shared_ptr<watcher_1_t> make_watcher(core::core_t& core, std::weak_ptr<void> watched,
                                          std::vector<std::shared_ptr<void>> held) {
    auto holder = make_pre_shared<watcher_1_t>(std::move(watched));
    holder->held = std::move(held);
    core.advancers.add(holder);
    core.adopt(holder);
    return holder;
}

}  // namespace quenlow::general
