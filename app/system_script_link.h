// Fills the scene scripts' system services (scenario/system_script.h) with the save
// slots and the shell: the newest auto-save, loading a slot at once, the memory
// variables, the screen mode, the "HSceneSkip" setting and the variable viewer's window. Start-up calls it
// once.
#pragma once

namespace quenlow::app {

void InstallSystemScriptLink();

}  // namespace quenlow::app
