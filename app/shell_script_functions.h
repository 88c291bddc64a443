// The script functions the shell answers: `_OpenConfig` (the settings sheet at its
// sound page); and the online service the scenario's online functions reach (login
// state and parameters, the game server, the update question, web pages).
#pragma once

namespace quenlow::app {

// Hands the bodies to the script interface and installs the online service (start-up).
void InstallShellScriptFunctions();

}  // namespace quenlow::app
