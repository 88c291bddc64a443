/*
 * Fills the debug console's hook for message history with a reader that looks the battle up anew
 * at each call.
 */
#include "app/console_link.h"

#include <ostream>

#include "battle/actors/facade.h"
#include "battle/screen/debug_console.h"
#include "battle/system/battle_system.h"

namespace quenlow::app {

void InstallConsoleServices() {
    battle::console_services().history_text = [](std::ostream& out) {
        battle::battle_system_t* system = battle::battle_system();
        // Without a battle or its interface nothing is written.
        if (system == nullptr || !system->interface) return;
        if (const auto* f = dynamic_cast<const Interface::facade_t*>(system->interface->commands()))
            f->log_history_text(out);
    };
}

}  // namespace quenlow::app
