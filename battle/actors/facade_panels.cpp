// The facade's commands for the HUD's status panels: MP, TP, DP and the caption. The
// panels belong to the cockpit; each command looks the cockpit up when it starts.
#include <utility>

#include "battle/actors/facade.h"

namespace quenlow::Interface {

namespace {

node_ptr on_cockpit(const std::shared_ptr<implement_t>& owner, std::function<void(cockpit_i&)> work) {
    std::weak_ptr<implement_t> weak = owner;
    return make_command<callback_t>(owner, [weak, work = std::move(work)] {
        if (auto o = weak.lock(); o && o->cockpit) work(*o->cockpit);
    });
}

}  // namespace

node_ptr make_set_mp_command(const facade_t& facade, int32_t value, int32_t max_mp, bool immediate) {
    return on_cockpit(facade.owner, [=](cockpit_i& c) { c.set_mp(value, max_mp, immediate); });
}

node_ptr facade_t::set_mp(int32_t mp, int32_t max_mp, bool) const {
    return make_set_mp_command(*this, mp, max_mp, false);
}

node_ptr facade_t::flash_mp_pip(int32_t index) const {
    return on_cockpit(owner, [index](cockpit_i& c) { c.flash_mp_pip(index); });
}

node_ptr facade_t::set_tp(int32_t tp, int32_t limit, int32_t) const {
    return on_cockpit(owner, [=](cockpit_i& c) { c.set_tp(tp, limit); });
}

node_ptr facade_t::set_dp(int32_t dp, bool at_once) const {
    return on_cockpit(owner, [=](cockpit_i& c) { c.set_dp(dp, at_once); });
}

node_ptr facade_t::show_caption(counted_string_t text, std::weak_ptr<void> owner_of_text,
                                bool at_once) const {
    return on_cockpit(owner, [text = std::move(text), who = std::move(owner_of_text), at_once](cockpit_i& c) {
        c.show_caption(text, who, at_once);
    });
}

}  // namespace quenlow::Interface
