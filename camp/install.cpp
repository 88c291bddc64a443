#include "camp/install.h"

#include "battle/screen/screen_services.h"
#include "battle/system/battle_services.h"
#include "camp/core/system.h"
#include "camp/itemlike/itemlike.h"
#include "camp/places/least_place.h"

namespace quenlow::camp {

void install_camp() {
    install_camp_openers();
    battle::screen_services().open_camp = [](int32_t command, int32_t) -> std::shared_ptr<void> {
        // The menu key (1) opens the least place; the shortcut places come later.
        return command == 1 ? open_least_place() : nullptr;
    };
    battle::battle_services().camp_open = [] { return running_camp() != nullptr; };
    battle::battle_services().notify_active_player = [](int32_t id) {
        if (system_t* camp = running_camp()) camp->notify_switch_player(id);
    };
}

}  // namespace quenlow::camp
