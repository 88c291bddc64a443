// Installing the shell's services for the engine core (shell_services.h).
#pragma once

#include <cstdint>

namespace quenlow::app {

void InstallShellServices();
void RemoveShellServices();

}  // namespace quenlow::app
