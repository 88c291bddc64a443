#include "app/settings_page.h"

#include "battle/system/battle_options.h"
#include "platform/window/dialog_page.h"

namespace quenlow::app {

void ShowGeneralSettingsPage() {
    namespace pw = platform::window;
    pw::DialogPage page = pw::MakeDialogPage(115);
    pw::PageEvents events;
    events.init = [](pw::DialogPage& p) { battle::init_battle_options_page(p); };
    events.command = [](pw::DialogPage& p, int control) { battle::battle_options_page_command(p, control); };
    events.destroy = [](pw::DialogPage& p) { battle::take_battle_options_page(p); };
    pw::RunDialogPage(page, events);
}

}  // namespace quenlow::app
