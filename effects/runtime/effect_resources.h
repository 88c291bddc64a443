// Effect resources: textures, meshes and map meshes by short name.
//
// Effects name their textures and meshes by short names ("ball_05"). These calls
// turn them into graphics-layer objects, share them with whoever loaded the same
// file, scale them down by the user's reduction setting and pick a texture format
// that suits the display. An effect keeps the references it preloads in an
// `EffectResourceCache`, so that its billboards find the textures by path later.
// A name taken as a path ("\..." or "X:...") must stay inside the game's folders:
// drive paths and ".." are refused and logged.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/runtime/easing.h"
#include "effects/runtime/effect_texture.h"
#include "graphics/d3d_texture.h"

class D3DObject;
namespace puppet {
class field_map_i;
}

namespace effect_settings {
// "FieldReduce": effect textures and meshes load at 1/2ⁿ of their size. The shell
// reads and writes it.
extern int32_t field_reduce;
}  // namespace effect_settings

// max(1, 2^FieldReduce).
uint32_t EffectReductionDivisor();

// Holds one reference of a mesh object.
class EffectMeshRef {
public:
    EffectMeshRef() = default;
    EffectMeshRef(const EffectMeshRef&) = delete;
    EffectMeshRef& operator=(const EffectMeshRef&) = delete;
    EffectMeshRef(EffectMeshRef&& o) noexcept : object_(o.object_) { o.object_ = nullptr; }
    // Holders are made in place and never reseated by assignment.
    EffectMeshRef& operator=(EffectMeshRef&&) = delete;
    ~EffectMeshRef() { reset(); }
    // Takes over a reference the caller holds.
    void adopt(D3DObject* object);
    void reset();
    D3DObject* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    D3DObject* object_ = nullptr;
};
inline void ReleaseD3DObjectRef(EffectMeshRef& holder) {
    holder.reset();
}

// The path of an effect texture name: a path name confined to the program folder, or
// file id 20. Empty (logged) for a refused name.
std::string EffectTexturePath(const char* name);

// The texture of that name, shared when the graphics layer holds it already, else
// loaded at the reduction divisor. False (reference empty) on failure.
bool LoadEffectTexture(TextureRef& out, const char* name);
// The same into a primitive's texture, which is marked missing when a name was given
// and nothing loaded (the load's "File not found" line says which).
bool LoadEffectTexture(EffectTexture& out, const char* name);
// A picture that did not load is not looked for again (nor logged again) until the
// effects are all destroyed, which forgets them.
void ForgetMissingEffectPictures();

// The texture format for an image file on the current display (0 when unreadable).
d3d::Format ChooseEffectTextureFormat(const char* path);
// The table behind it.
d3d::Format ChooseEffectTextureFormatFor(d3d::Format display, d3d::Format image);

// The mesh shared under `sharing_name` when one is, else loaded from "mesh\obj" or,
// missing there, "mesh\enemy" at the reduction divisor and shared under the name.
bool LoadEffectMesh(EffectMeshRef& out, const char* file_name, const char* sharing_name);

// Switches a model's mesh to an animation set, cross-fading over the blend time.
void SetMeshAnimation(D3DObject* mesh, int32_t set, double blend);

class EffectResourceCache {
public:
    // Loads a texture at its chosen format and keeps it. False on failure.
    bool PreloadTexture(const char* name);
    void AddTexture(TextureRef texture) { textures.push_back(std::move(texture)); }
    void AddMesh(EffectMeshRef mesh) { meshes.push_back(std::move(mesh)); }
    void Clear();
    // The process-wide cache that DestroyAll empties.
    static EffectResourceCache& Global();

    std::vector<TextureRef> textures;
    std::vector<EffectMeshRef> meshes;
};

// A field map shown as part of an effect, with its vertices faded along an axis.
struct EffectMapMesh {
    int32_t axis = 1;  // 0 x, 1 y, 2 z
    std::shared_ptr<puppet::field_map_i> map;
    d3d::Vector3 box_min, box_max;
    float low = 1, high = 1;
    EaseFn ease = nullptr;

    void SetAlpha(float alpha);
    void SetAlphaGradient(float low_alpha, float high_alpha);
    void Release() { map.reset(); }

private:
    void ApplyAll();
};

// Loads a map mesh through the field-model service (file id 21 or 27). False, holding
// nothing, when no field map loads.
bool LoadEffectMapMesh(EffectMapMesh& mesh, const char* name, int file_id, bool private_copy);
