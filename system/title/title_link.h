// The title's side of the title script functions: the service that the scene
// player's title functions call (the title state and process, its items and pages,
// the extras flags, their file and scene menu), and the seen marks of the scene's
// picture functions. Start-up installs it once.
#pragma once

namespace quenlow::system::title {

// Installs the title service and the scene scripts' seen marks.
void InstallTitle();

}  // namespace quenlow::system::title
