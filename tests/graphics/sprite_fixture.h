// Sprite tests: sprite files and their pictures in the sandbox's sprite folder, and
// a fake sound service that records what sprites load and play.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/sprite.h"
#include "graphics/sprite_sounds.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/sprite_file.h"

namespace graphics_test {

class FakeSpriteSounds : public quenlow::graphic::sprite_sound_service_i {
public:
    struct Sound : quenlow::graphic::sprite_sound_i {
        FakeSpriteSounds* owner;
        std::string path;
        Sound(FakeSpriteSounds* o, std::string p) : owner(o), path(std::move(p)) {}
        void play() override { owner->played.push_back(path); }
    };
    std::unique_ptr<quenlow::graphic::sprite_sound_i> load(const char* path) override {
        loaded.emplace_back(path);
        if (refuse_all) return nullptr;
        return std::make_unique<Sound>(this, path);
    }
    std::vector<std::string> loaded, played;
    bool refuse_all = false;
};

class SpriteTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        quenlow::graphic::set_sprite_sound_service(&sounds_);
    }
    void TearDown() override {
        quenlow::graphic::set_sprite_sound_service(nullptr);
        GraphicsTest::TearDown();
    }
    // A 16 × 8 picture: the left 8 × 8 cell red over blue halves, the right one green.
    void WriteCells(const std::string& name) {
        std::vector<uint32_t> p(16 * 8);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                p[y * 16 + x] = x < 8 ? (y < 4 ? 0xFFFF0000u : 0xFF0000FFu) : 0xFF00FF00u;
        const auto png = Png(16, 8, p, true);
        sandbox_.WriteFile("program/sprite/" + name, std::string(png.begin(), png.end()));
    }
    void WriteSprite(const std::string& name, const SpriteFile& file) {
        sandbox_.WriteFile("program/sprite/" + name + ".spr", file.Bytes());
    }
    void WriteSpriteBytes(const std::string& name, const std::string& bytes) {
        sandbox_.WriteFile("program/sprite/" + name + ".spr", bytes);
    }
    // A file with one texture of two cells and the given animations; frame 1 shows
    // the left cell, frame 2 the right one, frame 3 both.
    SpriteFile TwoCells(std::vector<SpriteFile::Animation> animations, const std::string& magic = "SPA4") {
        WriteCells("cells.png");
        SpriteFile f;
        f.magic = magic;
        f.textures = {{"cells.png", 0}};
        f.parts = {{0, 1, 0, 0, 8, 8, 0, 0},
                   {0, 2, 8, 0, 8, 8, 0, 0},
                   {0, 3, 0, 0, 8, 8, -8, 0},
                   {0, 3, 8, 0, 8, 8, 0, 0}};
        f.animations = std::move(animations);
        return f;
    }
    FakeSpriteSounds sounds_;
};

}  // namespace graphics_test
