// The sound events of sprite files, played through the sound device.
//
// DirectSound::Initialize installs the service in the graphics layer and
// DirectSound::Shutdown removes it; sounds already loaded keep their object and go
// silent once the device has gone.
#pragma once

namespace quenlow::sound {

void install_sprite_sounds();
void remove_sprite_sounds();

}  // namespace quenlow::sound
