// Installing the shell's services for the engine core (shell_services.h).
#pragma once

#include <cstdint>

namespace quenlow::app {

// The cursor kind last asked for (0: no cursor); the cursor code applies it.
extern int32_t g_requested_cursor_kind;

void InstallShellServices();
void RemoveShellServices();

}  // namespace quenlow::app
