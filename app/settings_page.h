// The general page of the settings dialog (dialog 115), as far as the game's own
// groups fill it: its battle group is the battle options'.
#pragma once

namespace quenlow::app {

// Opens the page; the options shown are stored when it closes.
void ShowGeneralSettingsPage();

}  // namespace quenlow::app
