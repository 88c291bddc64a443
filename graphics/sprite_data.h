// Sprite files: loaded, shared records of a 2D animated picture.
//
// A sprite file names its textures, cuts them into parts, groups parts into numbered
// frames and holds named animations, each a short script of text commands compiled
// at load time into a stream of 16-bit command words that the sprite player walks
// (sprite.h). "SPA" files move in whole pixels, "SPX" files in floats.
//
// Files are outside input: every count, offset, length and index is checked against
// the file before use, and a file that breaks the format's limits (more than 256
// textures, more than 64 KiB of compiled commands, frame numbers at or past 65280,
// an unclosed sound name, a part's texture index past the texture list, a name
// without its terminator) is refused with one log line.
//
// Lifecycle: `SpriteData::Make` links a new record (one reference) into the
// process-wide list, `LoadSpriteFile` fills it, every holder calls `Release` once.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/d3d_texture.h"
#include "graphics/sprite_sounds.h"

// Command words of the compiled stream.
namespace sprite_cmd {
inline constexpr uint16_t kMove = 0xFFFC;
inline constexpr uint16_t kFrameList = 0xFFFD;
inline constexpr uint16_t kDuration = 0xFFFE;
inline constexpr uint16_t kEnd = 0xFFFF;
inline constexpr uint16_t kListEnd = 0xFF01;
inline constexpr uint16_t kLabel = 0xFF03;
inline constexpr uint16_t kSound = 0xFF04;
inline constexpr uint16_t kFirstNonFrame = 0xFF00;
inline constexpr uint32_t kFrameLimit = 65280;
}  // namespace sprite_cmd

struct SpritePointList {
    int32_t count = 0;
    std::vector<uint32_t> values;
};

struct SpritePart {
    uint16_t frame = 0;
    int32_t texture = 0;
    int32_t offset_x = 0, offset_y = 0;
    d3d::Rect source;
    float pitch = 0, yaw = 0, roll = 0, scale_x = 1, scale_y = 1, sixth = 1;
};

struct SpriteAnimation {
    std::string name;
    const uint16_t* record = nullptr;    // the record's size word
    const uint16_t* commands = nullptr;  // first command after the padded name
    int32_t total_ms = 0;
    int32_t frame_count = 0;
};

class SpriteData {
public:
    static constexpr int kMaxTextures = 256;
    static constexpr int kMaxSounds = 64;
    static constexpr size_t kMaxCommandBytes = 65536;

    // A new record with one reference, linked into the list.
    static SpriteData* Make();
    void AddRef() { ++refcount; }
    // The remaining count; at 0 the textures and sounds are released and the record freed.
    int Release();
    // The first listed record of that path (case ignored), no reference added.
    static SpriteData* Find(const char* path);

    int32_t refcount = 1;
    std::string path;
    int32_t texture_count = 0, part_count = 0, point_list_count = 0, animation_count = 0;
    int32_t sound_count = 0;
    uint32_t float_moves = 0;
    std::vector<SpritePointList> point_lists;
    std::array<TextureRef, kMaxTextures> textures;
    std::array<int32_t, kMaxTextures> texture_blend{};
    std::array<std::unique_ptr<quenlow::graphic::sprite_sound_i>, kMaxSounds> sounds;
    std::vector<SpritePart> parts;
    std::vector<uint16_t> commands;
    std::vector<SpriteAnimation> animations;
    std::map<std::string, int32_t> index;  // upper-cased name → animation number
};

// Inside the graphics layer: every live record, in creation order.
std::list<std::unique_ptr<SpriteData>>& SpriteDataList();

// Fills `data` from the file at a resolved path; 1 on success, 0 on failure.
int LoadSpriteFile(const char* path, SpriteData* data, uint32_t mip_levels);

// One compiled animation script.
struct CompiledScript {
    std::vector<uint16_t> words;  // commands, then kEnd
    int32_t total_ms = 0;
    int32_t frame_count = 0;
    bool empty = false;  // ended by an unknown character: only kEnd remains
};
// Compiles a script. `sound_slot` answers the slot of a sound name, or -1 when the
// event is left out. False (with `error` set) when the script breaks a limit of the
// format; `room` is the number of words the record may still take.
bool CompileSpriteScript(const char* text, size_t length, bool float_moves,
                         const std::function<int(const std::string&)>& sound_slot, size_t room,
                         CompiledScript* out, const char** error);
