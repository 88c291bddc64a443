/*
 * Marks a save capture as due or takes it at once; both paths share the pending mark. A capture
 * checks whether saving is allowed, rebuilds the image, then requests the thumbnail and clears the
 * mark. A named capture reads the label that remember_battle_save_label stored earlier.
 */
#include "battle/system/battle_auto_save.h"

#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"

namespace quenlow::battle {

void battle_auto_save(bool capture, bool snapshot, bool named) {
    if (!capture) {
        autosave_pending = true;
        return;
    }
    const battle_services_t& services = battle_services();
    const bool save_point = services.save_point_flag && services.save_point_flag();
    const battle_system_t* system = battle_system();
    // In a battle only the scripts' flag forbids saving. A capture without a live save point still
    // goes through there, but as an unnamed one.
    if ((system == nullptr && !save_point) || (system != nullptr && system->state.save_disabled)) {
        autosave_pending = false;
        return;
    }
    if (services.build_game_save) {
        if (save_point && system != nullptr && named) {
            // A title beginning with "*" keeps the image's own title; an empty label
            // lets the builder take the running script's.
            const std::string label = battle_save_label ? *battle_save_label : std::string();
            services.build_game_save("*", label.c_str());
        } else {
            services.build_game_save(nullptr, nullptr);
        }
    }
    if (snapshot && services.request_save_snapshot) services.request_save_snapshot();
    autosave_pending = false;
}

void remember_battle_save_label() {
    const battle_services_t& services = battle_services();
    battle_save_label = services.save_point_label
                            ? std::make_shared<const std::string>(services.save_point_label())
                            : nullptr;
}

}  // namespace quenlow::battle
