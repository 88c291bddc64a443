// The articulated-sprite kit's project as the player reads it.
//
// A project file ("SpriteStudioProject") names its anime packs
// ("SpriteStudioAnimePack": a part model and its animations) and its cell maps
// ("SpriteStudioCellMap": an image and the rectangles cut from it). LoadProject reads
// the three kinds of XML file into the plain tree below, keeping only what the player
// uses; everything else in the files is ignored. Key values stay as the XML wrote
// them (text, or members of text) and are given their kinds by the player.
//
// Files are read through a caller's reader, so that the game's file layer (archives,
// '\' separators, case folding) finds them. A project is all or nothing: any file that
// is missing, unreadable or not of its kind fails the load.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::articulated {

// Attribute kinds by their codes, in the order of their tags in the files ("CELL", "POSX", ...).
enum AttributeKind : int32_t {
    kCell = 0,
    kPosX,
    kPosY,
    kPosZ,
    kRotX,
    kRotY,
    kRotZ,
    kSclX,
    kSclY,
    kAlph,
    kPrio,
    kFlph,
    kFlpv,
    kHide,
    kVcol,
    kVert,
    kPvtx,
    kPvty,
    kAncx,
    kAncy,
    kSizx,
    kSizy,
    kIflh,
    kIflv,
    kUvtx,
    kUvty,
    kUvrz,
    kUvsx,
    kUvsy,
    kBndr,
    kUser,
    kAttributeKindCount
};

enum InterpolationType : int32_t {
    kIpInvalid = -1,
    kIpNone = 0,
    kIpLinear = 1,
    kIpHermite = 2,
    kIpBezier = 3,
    kIpAcceleration = 4,
    kIpDeceleration = 5,
};

// A key's value: the element's text, or its child elements by name in file order.
struct ValueMember;
struct Value {
    std::string text;
    std::vector<ValueMember> members;  // in document order
};
// A named member of a value; a class of its own since a pair cannot hold the value
// type before it is complete.
struct ValueMember {
    ValueMember(std::string name, Value value) : first(std::move(name)), second(std::move(value)) {}
    std::string first;  // the name
    Value second;
};

// Handle offsets of a curved key; the two key times are filled in by the player.
struct Curve {
    float start_time = 0, start_value = 0, end_time = 0, end_value = 0;
    float start_key_time = 0, end_key_time = 0;
};

struct Keyframe {
    int32_t time = 0;  // frame
    int32_t ip_type = kIpNone;
    Curve curve;
    Value value;
};

struct Attribute {
    int32_t kind = 0;
    std::vector<Keyframe> keys;  // ordered by time; a repeated time keeps the first key
};

struct PartAnime {
    std::string name;  // the part it animates
    std::vector<Attribute> attributes;
};

struct Animation {
    std::string name;
    int32_t fps = 0;
    int32_t frame_count = 0;
    int32_t sort_mode = -1;  // "prio" 0, "z" 1, otherwise -1
    bool override_settings = false;
    std::vector<PartAnime> part_animes;
};

struct Part {
    std::string name;
    int32_t array_index = 0;
    int32_t parent_index = -1;
    int32_t type = -1;              // -1 invalid, 0 null, 1 normal, 2 text, 3 instance
    int32_t alpha_blend_type = -1;  // -1 invalid, 0 mix, 1 mul, 2 add, 3 sub
    int32_t inherit_type = 0;       // 0 parent, 1 self
    bool show = false;
    std::array<float, kAttributeKindCount> inherit_rates{};
};

struct AnimePack {
    std::string name;
    int32_t sort_mode = -1;
    std::vector<Part> parts;
    std::vector<std::string> cellmap_names;
    std::vector<Animation> animations;
};

struct Cell {
    std::string name;
    float x = 0, y = 0, w = 0, h = 0;
    float pivot_x = 0, pivot_y = 0;
    bool rotated = false;
};

struct CellMap {
    std::string name;
    std::string image_path;
    bool override_tex_settings = false;
    int32_t wrap_mode = -1;    // -1 invalid, 0 clamp, 1 repeat, 2 mirror
    int32_t filter_mode = -1;  // 0 nearest, 1 linear
    std::vector<Cell> cells;
};

struct Project {
    std::string file_path;
    std::string image_base_directory;
    std::vector<AnimePack> anime_packs;
    std::vector<CellMap> cell_maps;
};

// Reads a whole file; false when it cannot.
using FileReader = std::function<bool(const std::string& path, std::string& bytes)>;

// Loads a project and the pack and cell-map files it names (relative to the project's
// folder; a name that is absolute or has a ".." component is refused). Null on any
// failure, with the reason in `error` when given.
std::unique_ptr<Project> LoadProject(const std::string& path, const FileReader& read, std::string* error);

// The value of a curve of the given interpolation type at rate t from a to b.
float CurveValue(int32_t ip_type, const Curve& curve, float t, float a, float b);

}  // namespace platform::articulated
