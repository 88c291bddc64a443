// The floor's field model: the 3D scene of a floor assembled from small map meshes,
// one per cell, named after the field, a two-digit piece kind and a variant letter
// ("mesh\map\<folder>\<base>_05a.x"), with border bands around the floor and an
// optional water surface.
//
// The floor decides which piece stands on each cell (floor_t::load_field_model) and
// hands the pieces to a load context: the 3D field being loaded, which reads the
// field's description text, loads each mesh with its material extension at its
// transform and keeps the loaded models. The 3D field scenes implement the context;
// tests install a fake. Field names come from scripts, data and saves, so only a
// plain name (letters, digits, '_', one optional folder) ever becomes a path.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/d3d/math.h"

namespace quenlow::stratum {

class field_load_context_i {
public:
    virtual ~field_load_context_i() = default;
    // Reads the field description text at a data path into the field's description;
    // false when the file is missing or unreadable.
    virtual bool read_description(const std::string& path) = 0;
    // Makes the description the default one, then sets its camera angle (radians),
    // camera distance and vertical field of view (radians).
    virtual void default_description(float camera_angle, float camera_distance, float field_of_view) = 0;
    // Loads the mesh at a data path (with the material extension text beside it when
    // there is one) placed by the transform, and appends it to the field's model
    // list; false when it cannot be loaded.
    virtual bool load_piece(const std::string& path, const platform::d3d::Matrix& transform) = 0;
};

// The description values used when a field has no description text.
inline constexpr float kFallbackCameraAngle = 0.87266463f;  // 50 degrees
inline constexpr float kFallbackCameraDistance = 70.0f;
inline constexpr float kFallbackFieldOfView = 0.43633232f;  // 25 degrees

// A plain field name: one or two non-empty parts of letters, digits and '_' joined by
// one backslash, at most kMaxFieldName characters. Anything else (a "..", a drive, a
// root, another separator) is refused.
inline constexpr size_t kMaxFieldName = 64;
bool field_name_valid(std::string_view name);

// (folder, base): base is the part after the last backslash; folder the part before
// it, or base itself when the name has no folder.
std::pair<std::string, std::string> split_field_path(std::string_view name);
// "folder\base": the key of the field's "btField" record.
std::string field_key(std::string_view name);

// Variant modes of a floor request: plain random variants; random ones that avoid
// repeating a kind's last variant; variant 'a' half of the time.
inline constexpr int32_t kVariantAvoidRepeat = 1;
inline constexpr int32_t kVariantMostlyFirst = 2;

// Tile piece kinds: a floor cell, and the wall kind every other wall cell, the
// border bands and a kind without variants use.
inline constexpr int32_t kFloorPiece = 5;
inline constexpr int32_t kPlainWallPiece = 14;
inline constexpr int32_t kPieceKinds = 15;

// The kind of a wall cell from the floor flags of its neighbours (plain style):
// n, e, s, w the four sides, ne, se, sw, nw the diagonals.
struct neighbours_t {
    bool n, e, s, w, ne, se, sw, nw;
};
int32_t plain_wall_kind(const neighbours_t& floor);

}  // namespace quenlow::stratum
