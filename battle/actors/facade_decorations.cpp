// The facade's commands for the decorations on actors: condition icons and footers.
#include <memory>
#include <utility>

#include "battle/actors/actor.h"
#include "battle/actors/auras.h"
#include "battle/actors/decorations.h"
#include "battle/actors/facade.h"
#include "battle/actors/footer.h"

namespace quenlow::Interface {

// Both lists are moved into the command, so it owns its data however long it waits before it runs.
// Icons are set before the aura pairs, in one visit to the actor.
node_ptr facade_t::set_conditions(int32_t unit, std::vector<int32_t> ids,
                                  std::vector<std::pair<int32_t, float>> auras) const {
    return on_actor(unit, [ids = std::move(ids), auras = std::move(auras)](actor_t& a) {
        set_condition_icons(a, ids);
        apply_aura_pairs(a, auras);
    });
}

node_ptr facade_t::set_conditions(int32_t unit, std::vector<int32_t> ids) const {
    return on_actor(unit, [ids = std::move(ids)](actor_t& a) { set_condition_icons(a, ids); });
}

node_ptr facade_t::set_footer(int32_t unit, counted_string_t text) const {
    // The text is copied into a std::string the command owns. The copy goes through c_str(), so it
    // ends at the first zero byte.
    return on_actor(unit, [text = std::string(text.c_str())](actor_t& a) { set_footer_text(a, text); });
}

node_ptr facade_t::set_footer_hp(int32_t unit, double hp, double max_hp, int32_t kind) const {
    // The Interface:: prefix is needed because this method has the same name as the free function
    // and would hide it. Any nonzero kind becomes true.
    return on_actor(unit, [=](actor_t& a) { Interface::set_footer_hp(a, kind != 0, hp, max_hp); });
}

node_ptr facade_t::set_footer_value(int32_t unit, counted_string_t text, int32_t low, double hp,
                                    double max_hp) const {
    return on_actor(unit, [text = std::string(text.c_str()), low, hp, max_hp](actor_t& a) {
        Interface::set_footer_value(a, text, low != 0, hp, max_hp);
    });
}

node_ptr facade_t::make_suppress_footer_gauges_command(std::weak_ptr<void> holder,
                                                       std::shared_ptr<void> keep) const {
    std::weak_ptr<implement_t> weak = owner;
    // The command holds its owner weakly, so a waiting command does not keep it alive. The lambda
    // is mutable so that keep can be reset.
    return callback([weak, holder = std::move(holder), keep = std::move(keep)]() mutable {
        if (auto o = weak.lock()) suppress_footer_gauges(*o, holder);
        // Dropped as soon as the command has run, even when the owner is gone, and not only when
        // the command itself is destroyed.
        keep.reset();
    });
}

}  // namespace quenlow::Interface
