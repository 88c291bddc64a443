// Sprite files: loaded through a device on a hidden window (so that the textures
// load and the parts, point lists, transforms and scripts behind them are read) and
// a sound service that records every sound event; each animation of a loaded file
// then plays and draws a few frames. The picture "t.bmp" (2 x 2) sits beside the
// file; "sprite_sounds" of the seeds name sounds, which the recorder accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "graphics/d3d_app.h"
#include "graphics/image_cache.h"
#include "graphics/sprite.h"
#include "graphics/sprite_data.h"
#include "graphics/sprite_sounds.h"

namespace {

class recording_sounds_t : public quenlow::graphic::sprite_sound_service_i {
    struct sound_t : quenlow::graphic::sprite_sound_i {
        void play() override { ++played; }
        int played = 0;
    };

public:
    std::unique_ptr<quenlow::graphic::sprite_sound_i> load(const char*) override {
        return std::make_unique<sound_t>();
    }
};

// A 2 x 2 picture of 32-bit pixels.
std::vector<uint8_t> small_bmp() {
    std::vector<uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                              2,   0,   0,  0, 2, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0,  0, 16, 0,
                              0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    for (int i = 0; i < 4; ++i) b.insert(b.end(), {0x20, 0x40, static_cast<uint8_t>(0x60 * i), 0xFF});
    return b;
}

bool prepare() {
    fuzz_support::Folders();
    const std::vector<uint8_t> picture = small_bmp();
    fuzz_support::WriteFile("program/sprite/t.bmp", picture.data(), picture.size());
    static recording_sounds_t sounds;
    quenlow::graphic::set_sprite_sound_service(&sounds);
    // The picture cache is made first, so that it outlives the device, whose end
    // empties it (exit handlers run in reverse order).
    ClearImageFileCache();
    // Without video the textures fail and only the headers are read.
    g_d3d_app = D3DApplication::Create();
    if (g_d3d_app) {
        platform::d3d::PresentParameters p = g_present_template;
        p.back_buffer_width = 32;
        p.back_buffer_height = 32;
        if (g_d3d_app->SetDevice(&p, platform::d3d::DeviceType::Hal) != S_OK) g_d3d_app.reset();
        fuzz_support::KeepGraphicsDriversLoaded();
        // The device goes before the lists and windows it uses are torn down.
        std::atexit([] { g_d3d_app.reset(); });
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = prepare();
    (void)ready;
    fuzz_support::WriteFile("program/sprite/f.spr", data, size);
    std::shared_ptr<ISprite> sprite = ISprite::CreateFromFile("f", 1);
    if (!sprite || !sprite->data) return 0;
    for (const SpriteAnimation& animation : sprite->data->animations) {
        sprite->StartAnimation(&animation, sprite_flag::kPlaying | sprite_flag::kLooping, 0);
        for (int step = 0; step < 4; ++step) {
            sprite->Advance(0.05);
            if (g_d3d_app) sprite->Draw(true);
        }
    }
    return 0;
}
