// What sprite files need of the sound subsystem: a sound loaded from a file for each
// sound event of a sprite file, played once when the animation reaches the event.
//
// The sound subsystem implements the service and installs it while its device
// exists; without a service no sound is loaded and sound events are left out of the
// compiled animations. Tests install a fake. Main thread only.
#pragma once

#include <memory>

namespace quenlow::graphic {

class sprite_sound_i {
public:
    virtual ~sprite_sound_i() = default;
    // Plays the sound once at the current sound-effect volume.
    virtual void play() = 0;
};

class sprite_sound_service_i {
public:
    virtual ~sprite_sound_service_i() = default;
    // The sound of a resolved file path, or null when it cannot be made.
    virtual std::unique_ptr<sprite_sound_i> load(const char* path) = 0;
};

// The installed service (null while none).
sprite_sound_service_i* sprite_sound_service();
void set_sprite_sound_service(sprite_sound_service_i* service);

}  // namespace quenlow::graphic
