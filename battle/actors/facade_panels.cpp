// The facade's commands for the HUD's status panels: MP, TP, DP and the caption. The
// panels belong to the cockpit; each command looks the cockpit up when it starts.
#include <utility>

#include "battle/actors/facade.h"
#include "battle/actors/footer.h"
#include "battle/actors/panel_commands.h"
#include "data/btConfig.h"

namespace quenlow::Interface {

namespace {
// The battle configuration's share of TP below which a unit looks hungry.
constexpr int32_t kHungryShareConfig = 25;
}  // namespace

node_ptr facade_t::set_mp(int32_t mp, int32_t max_mp, bool) const {
    return make_set_mp_command(*this, mp, max_mp, false);
}

node_ptr facade_t::flash_mp_pip(int32_t index) const {
    return on_cockpit([index](cockpit_i& c) { c.flash_mp_pip(index); });
}

node_ptr facade_t::set_tp(int32_t tp, int32_t limit, int32_t unit) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, tp, limit, unit] {
        auto o = weak.lock();
        if (!o) return;
        if (o->cockpit) o->cockpit->set_tp(tp, limit);
        // The unit looks hungry while its share of TP is below the configured one (a
        // maximum of 0 compares as IEEE division gives it).
        const float ratio = static_cast<float>(tp) / static_cast<float>(limit);
        const auto threshold = static_cast<float>(config_table_get_double(kHungryShareConfig, 0.0));
        if (auto actor = o->find_actor(unit)) Interface::set_hungry(*actor, threshold > ratio);
    });
}

node_ptr facade_t::set_dp(int32_t dp, bool at_once) const {
    return on_cockpit([=](cockpit_i& c) { c.set_dp(dp, at_once); });
}

node_ptr facade_t::show_caption(counted_string_t text, std::weak_ptr<void> owner_of_text,
                                bool at_once) const {
    return on_cockpit([text = std::move(text), who = std::move(owner_of_text), at_once](cockpit_i& c) {
        c.show_caption(text, who, at_once);
    });
}

}  // namespace quenlow::Interface
