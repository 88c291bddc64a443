// The material extension of a mesh: the text beside a .x file (same folder and name,
// extension "txt") that gives per texture file name or per material name what the
// mesh format cannot say: blend mode, draw layer, depth and culling states, the
// transparency kinds, water, reflection, bump, normal and cube maps, a second texture
// layer, scrolling and frame animation, shadow casting and receiving, depth bias and
// lighting and fog exceptions.
//
// `CXFileExtend` parses the text into entries in file order; the field map looks each
// mesh subset up by material name (kind 2), then by texture file name (kind 1), and
// copies the entry into the subset's `SFieldMaterialExtend`. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "field/text_loader.h"
#include "graphics/d3d_texture.h"

namespace quenlow::field {

// A render state the material leaves as it stands.
inline constexpr int32_t kUnset = 2147483647;

// Field blend modes, as the texts name them.
enum blend_mode_t : int32_t {
    kBlendNone = 0,
    kBlendCopy = 1,
    kBlendCopyA = 2,
    kBlendCopyM = 3,
    kBlendMask = 4,
    kBlendStep = 5,
    kBlendMulti = 6,
    kBlendAnti = 7,
    kBlendAlpha0 = 8,
    kBlendAlpha = 9,
    kBlendAlpha2 = 10,
    kBlendAlpha3 = 11,
    kBlendAdd0 = 12,
    kBlendAdd = 13,
    kBlendSub = 14,
};

// Material flag bits.
namespace material_flag {
inline constexpr uint32_t kOpaque = 0x1;
inline constexpr uint32_t kPocket = 0x2;
inline constexpr uint32_t kClip = 0x4;
inline constexpr uint32_t kTranslucent = 0x8;
inline constexpr uint32_t kWater = 0x10;
inline constexpr uint32_t kReflect = 0x20;
inline constexpr uint32_t kSecondLayer = 0x40;
inline constexpr uint32_t kBump = 0x80;
inline constexpr uint32_t kNormalMap = 0x100;
inline constexpr uint32_t kReflectionOnly = 0x200;
inline constexpr uint32_t kNoReflection = 0x400;
inline constexpr uint32_t kCubeMap = 0x800;
inline constexpr uint32_t kCaster = 0x1000;
inline constexpr uint32_t kReceiver = 0x2000;
inline constexpr uint32_t kEffectOnly = 0x4000;
inline constexpr uint32_t kNormalLight = 0x8000;
inline constexpr uint32_t kNoFog = 0x10000;
inline constexpr uint32_t kTrace1 = 0x20000;
inline constexpr uint32_t kTrace2 = 0x40000;
inline constexpr uint32_t kTrace3 = 0x80000;
inline constexpr uint32_t kNoLighting = 0x100000;
inline constexpr uint32_t kRefraction = 0x4000000;
inline constexpr uint32_t kDefault = kOpaque | kCaster | kReceiver;
}  // namespace material_flag

// The drawing properties of one material.
struct SCommonMaterialExtend {
    int32_t depth_test = kUnset;   // 1 on, 0 off, 2 w-buffer
    int32_t depth_write = kUnset;  // 1 on, 0 off, 2 depth only
    int32_t culling = kUnset;      // 1 none, 2 cw, 3 ccw, 12 cw then ccw, 13 ccw then cw
    float depth_bias = 0;          // 0..16
    std::string bump_texture;
    int32_t bump_strength = 255;
    std::string normal_map;
    float normal_strength = 0;
    std::string second_texture;
    float second_scale_u = 1, second_scale_v = 1;
    int32_t scroll_mode = 0;  // 0..2
    float scroll[3] = {0, 0, 0};
    int32_t translucency_int = 0;
    float box_min[3] = {0, 0, 0}, box_max[3] = {0, 0, 0};  // the field map's
    float translucency = 4;
    float material_alpha = 1;
    float translucency_alpha = 0.4f;  // what a fading piece falls to (its fade is the model's)
    std::vector<TextureRef> frames;   // one per animation frame
    float anime_period = 0;
    float water[2] = {0.06f, 0.02f};
    std::string cube_map;
    TextureRef cube_texture;
};

// One block of the text.
struct SMaterialEntry : SCommonMaterialExtend {
    static constexpr int32_t kTexture = 1;
    static constexpr int32_t kMaterial = 2;
    int32_t kind = kTexture;
    std::string name;
    int32_t blend = kBlendCopy;
    int32_t layer = 0;  // 0..15
    uint32_t flags = material_flag::kDefault;
};

// The base of a subset's material.
struct _SMaterialExtend {
    virtual ~_SMaterialExtend() = default;
};

// A field map subset's material: the entry's properties, its blend mode and the
// vertex colours the bump shading saves.
struct SFieldMaterialExtend : _SMaterialExtend, SCommonMaterialExtend {
    int32_t blend = kBlendCopy;
    std::vector<uint32_t> saved_colours;
};

class CXFileExtend : public CTextLoader {
public:
    // At most this many animation frames per material.
    static constexpr uint32_t kMaxFrames = 1024;

    CXFileExtend() : CTextLoader("CXFileExtend") {}
    bool Parse(char* first) override;
    // The first entry of that kind whose name matches (case ignored), or null.
    const SMaterialEntry* FindEntry(int32_t kind, const char* name) const;

    std::vector<SMaterialEntry> entries;

private:
    bool ParseItem(int32_t word, SMaterialEntry& entry);
};

// The extension text of a mesh path, parsed; null when there is none. An entry list
// that ended in an error (logged) holds the entries read before it.
std::unique_ptr<CXFileExtend> LoadMaterialExtension(const char* mesh_path);
// The text's path beside a mesh: the mesh path with the extension "txt".
std::string MaterialExtensionPath(const std::string& mesh_path);

}  // namespace quenlow::field
