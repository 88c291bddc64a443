/*
 * Shows the manual page as a click wait with its own drawer, and connects the HUD's guide
 * functions to the function slots of the battle screen, the guide script and the game data reset.
 * show_manual registers the page with the core and returns a weak reference.
 * install_operation_guide has to run before those slots lead here.
 */
#include <limits>
#include <utility>

#include "battle/hud/input_key_text.h"
#include "battle/hud/operation_guide.h"
#include "battle/screen/key_config.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/guide_script.h"
#include "data/game_data.h"
#include "engine/core.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"

namespace quenlow::Interface {

namespace {
constexpr uint32_t kF2 = 0x3C;
}

manual_t::manual_t(core::core_t* scene_core, std::function<void()> end)
    : click_wait_t(scene_core, std::move(end), nullptr, std::numeric_limits<double>::max()) {
    // Opaque at once, a little below the middle.
    drawer = std::make_shared<drawer_t>(std::numeric_limits<float>::quiet_NaN(), 0.0);
    drawer->set_priority(kOperationGuidePriority, 1.0f);
    if (scene_core) scene_core->draw_nodes.add(drawer);
}

manual_t::~manual_t() {
    drawer.reset();
}

bool manual_t::confirm_pressed() {
    // The base class's own confirmation is asked first. F2 counts as well, and a missing input
    // device or state reads as not pressed.
    if (click_wait_t::confirm_pressed()) return true;
    const DIApplication* input = DIApplication::current;
    const DIApplicationState* state = input != nullptr ? input->DeviceState() : nullptr;
    return state != nullptr && state->key_triggered(kF2);
}

// The page joins three lists through three base classes. The core becomes its owner, so the
// caller's reference can expire and must be locked before use.
std::weak_ptr<manual_t> show_manual(core::core_t& core, std::function<void()> on_end) {
    auto page = pre_shared::make_pre_shared<manual_t>(&core, std::move(on_end));
    core.inputters.add(std::shared_ptr<inputter::node_t>(page));
    core.advancers.add(std::shared_ptr<advancer::node_t>(page));
    core.adopt(std::shared_ptr<suicider::node_t>(page));
    return page;
}

void install_operation_guide() {
    battle::screen_services().show_manual = []() -> std::shared_ptr<void> {
        battle::battle_system_t* system = battle::battle_system();
        // Without a battle system there is no core to hold the page, so the caller gets null.
        if (system == nullptr) return nullptr;
        return show_manual(*static_cast<core::core_t*>(system), {}).lock();
    };
    battle::battle_services().dismiss_operation_guides = [] { hide_operation_guides(); };
    // The reset's first step also releases the camp and battle bodies: keep whatever
    // is installed there and dismiss the guides first.
    auto& release = data::game_data_hooks::release_game_bodies;
    // The capture moves the old hook out before the assignment overwrites it. Each further install
    // wraps the last one, so after two installs the guides are hidden twice before the earlier
    // hook runs.
    release = [previous = std::move(release)] {
        hide_operation_guides();
        if (previous) previous();
    };
    auto& script = battle::guide_script_services();
    script.set_operation_guide = [](bool show, float vertical, double fade) {
        set_operation_guide(show, vertical, fade);
    };
    script.operation_guide_showing = [] { return operation_guide_showing(); };
    script.input_key_text = [](int32_t action, int32_t type, int32_t mode, bool first_only) {
        return input_key_text(action, type, mode, first_only);
    };
    script.key_config_text = [](int32_t device, int32_t entry) {
        return data::KEYCFG::key_config_text(device, entry);
    };
}

}  // namespace quenlow::Interface
