/*
 * Hands the graphics layer a service that turns a sound path into a playable object owning one
 * device buffer. A single stateless service is shared, and loaded sounds hold no pointer to it, so
 * removing it leaves them usable.
 */
#include "sound/sprite_sounds.h"

#include "graphics/sprite_sounds.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "sound/volume_settings.h"

namespace quenlow::sound {
namespace {

// Flags sprite files ask for their buffers with.
constexpr uint32_t kSpriteBufferFlags = 0x88;

class sprite_sound_t : public graphic::sprite_sound_i {
public:
    // Needs a non-null sound: play and the destructor use it unchecked, and load refuses a null
    // one.
    explicit sprite_sound_t(std::shared_ptr<DSSound> sound) : sound_(std::move(sound)) {}
    ~sprite_sound_t() override { sound_->Release(); }
    void play() override {
        // The sound-effect level as an attenuation; applied only when it changed.
        sound_->SetVolume(volume_settings().sound_effect_level - 10000);
        sound_->Play(0);
    }

private:
    std::shared_ptr<DSSound> sound_;
};

class sprite_sound_service_t : public graphic::sprite_sound_service_i {
public:
    std::unique_ptr<graphic::sprite_sound_i> load(const char* path) override {
        std::shared_ptr<DSSound> sound;
        if (!path || DirectSound::CreateWaveBuffer(path, &sound, kSpriteBufferFlags, 0, 1.0f) != 0 || !sound)
            return nullptr;
        return std::make_unique<sprite_sound_t>(std::move(sound));
    }
};

sprite_sound_service_t service;

}  // namespace

void install_sprite_sounds() {
    graphic::set_sprite_sound_service(&service);
}

void remove_sprite_sounds() {
    // Clears the slot only while this service still holds it, so another service installed since
    // then stays.
    if (graphic::sprite_sound_service() == &service) graphic::set_sprite_sound_service(nullptr);
}

}  // namespace quenlow::sound
