// Connects the dungeon screen's debug console to what it dumps from above it.
#pragma once

namespace quenlow::app {

// The console's services: the battle HUD's message history.
void InstallConsoleServices();

}  // namespace quenlow::app
