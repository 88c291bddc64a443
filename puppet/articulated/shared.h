// Articulated-sprite projects, loaded once and shared.
//
// GetProject loads a project through the kit (platform/articulated), then prepares it
// for the player: look-up tables of packs, animations and cells by name, each part
// animation linked to its model part and to the part animation of its nearest
// animated ancestor, key values turned into any::CAny, and every cell map's texture
// (shared between projects through a second cache). A prepared project is never
// changed afterwards, so player instances read it without a lock.
//
// Both caches keep weak references only: a project lives while an instance holds it,
// a texture while a prepared cell map does. One recursive lock guards both caches and
// the whole of a load. Keys are paths relative to the articulated folder or the data
// root, lower-cased; names from the data that would lead outside the data folders are
// refused.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "olib/any.h"
#include "platform/articulated/project.h"

class D3DTexture;

namespace quenlow::articulated {

namespace kit = platform::articulated;

struct Keyframe {
    int32_t time = 0;
    int32_t ip_type = kit::kIpNone;
    kit::Curve curve;
    any::CAny value;
};

struct Attribute {
    int32_t kind = 0;
    std::vector<Keyframe> keys;  // ascending time
};

struct CellMap {
    const kit::CellMap* source = nullptr;
    std::unordered_map<std::string, const kit::Cell*> cells;  // exact names; the first wins
    std::shared_ptr<D3DTexture> texture;
    float u_scale = 0, v_scale = 0;  // texture coordinate per image pixel
};

struct PartAnime {
    const kit::PartAnime* source = nullptr;
    const kit::Part* part = nullptr;    // the model part of that name, or null
    int32_t parent = -1;                // index of the nearest animated ancestor's part animation
    std::vector<Attribute> attributes;  // CELL first
};

struct Animation {
    const kit::Animation* source = nullptr;
    std::vector<PartAnime> part_animes;
};

struct AnimePack {
    const kit::AnimePack* source = nullptr;
    std::vector<Animation> animations;
    std::unordered_map<std::string, const Animation*> by_name;  // lower-case; the first wins
    std::vector<const CellMap*> cell_maps;                      // by "cellmapNames"; null where none matches
};

struct Project {
    std::unique_ptr<kit::Project> source;
    std::vector<CellMap> cell_maps;
    std::vector<AnimePack> packs;
    std::unordered_map<std::string, const AnimePack*> by_name;  // lower-case
};

namespace shared {

std::shared_ptr<const Project> GetProject(const std::string& canonical_path);
void PurgeExpired();

std::string MakePathKey(const std::string& name_or_path);
std::string MakeCacheKey(const std::string& canonical_path);
std::string DataFolderOf(int file_id);
std::string LowerName(const std::string& text);

const AnimePack* FindAnimePack(const Project& project, const std::string& name);
const Animation* FindAnimationInPack(const AnimePack& pack, const std::string& name);
const kit::Cell* FindCell(const CellMap& map, const std::string& name);

}  // namespace shared

}  // namespace quenlow::articulated
