// One playing instance of an articulated-sprite project.
//
// CArticulated owns the playback clock (animation, time, frame, loop), the figure's
// placement, its colour, an end-of-animation callback and the per-part state that
// keyframe evaluation fills and drawing consumes. Projects are shared through the
// project cache; instances exist only behind the shared pointers Create makes.
//
// Lifecycle: Create → (first Update starts the default animation, looping) → Play /
// Update / Stop → destruction with the last owner. The end callback runs inside
// Update and may drop the last outside owner; Update then ends without touching the
// instance again. Evaluation is lazy: frame changes set frame dirty, and Evaluate (or
// drawing) brings the part states up to date. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3d/math.h"
#include "puppet/articulated/key_values.h"
#include "puppet/articulated/render_context.h"
#include "puppet/articulated/shared.h"

namespace quenlow::articulated {

// The pair (anime pack, animation) of a project; empty when either is null.
struct AnimationRef {
    const AnimePack* pack = nullptr;
    const Animation* animation = nullptr;
    bool empty() const { return !pack || !animation; }
    bool operator==(const AnimationRef&) const = default;
};

// A drawn vertex: screen x, y, depth z, rhw, ARGB colour, texture u, v (28 bytes).
struct ArticulatedVertex {
    float x = 0, y = 0, z = 0, rhw = 1.0f;
    uint32_t color = 0xFFFFFFFFu;
    float u = 0, v = 0;
};

struct SizeOverride {
    float width = std::numeric_limits<float>::quiet_NaN();
    float height = std::numeric_limits<float>::quiet_NaN();
};

// Attribute values of one part in one evaluation pass.
struct PartValues {
    float pos_x = 0, pos_y = 0, pos_z = 0;
    float rot_x = 0, rot_y = 0, rot_z = 0;  // radians
    float scale_x = 1, scale_y = 1;
    float alpha = 1;
    float priority = 0;
    bool flip_h = false, flip_v = false;
    bool hidden = true;  // a part without HIDE keys is never drawn
    std::unique_ptr<ColorBlend> color_blend;
    std::optional<VertexOffsets> offsets;
    float pivot_x = 0, pivot_y = 0;
    std::optional<SizeOverride> size;
    bool image_flip_h = false, image_flip_v = false;
    platform::d3d::Matrix local;
};

struct PartState {
    const kit::Part* part = nullptr;
    PartState* parent = nullptr;
    const PartAnime* part_anime = nullptr;
    int32_t cell_map_index = 0;
    const CellMap* cell_map = nullptr;
    const kit::Cell* cell = nullptr;
    const Keyframe* last_cell_key = nullptr;
    PartValues* values = nullptr;
    const float* inherit_rates = nullptr;
    int32_t index = -1;
    int32_t blend_mode = kBlendNone;
    float alpha = 1;
    std::unique_ptr<ColorBlend> color_blend;
    platform::d3d::Matrix vertex_matrix;
    std::array<platform::d3d::Vector3, 5> positions{};  // LT, RT, LB, RB, centre
    std::array<ArticulatedVertex, 5> vertices{};
    int32_t deformed = 0;
};

// Blend modes of the parts drawn or measured, sorted; empty: every part.
using DrawFilter = std::vector<int32_t>;

// The screen rectangle of a figure (left, top, right, bottom).
struct Bounds {
    float left = 0, top = 0, right = 0, bottom = 0;
};

class alignas(16) CArticulated {
public:
    using EndCallback = std::function<void(const std::shared_ptr<CArticulated>& self, double overshoot)>;

    virtual ~CArticulated();

    // ---- creation
    static std::shared_ptr<CArticulated> Create(const char* path);
    bool Load(const std::string& canonical_path);

    // ---- animation choice and timing
    AnimationRef FindAnimation(const std::string& name) const;
    AnimationRef FindAnimationIn(const std::string& pack, const std::string& animation) const;
    static double AnimationLength(const AnimationRef& ref);
    bool Play(const AnimationRef& ref, bool loop, double start);
    void Stop() { playing_ = false; }
    void Update(double dt);

    const AnimationRef& current_animation() const { return current_; }
    double time() const { return time_; }
    double length() const { return length_; }
    bool loop() const { return loop_; }
    bool playing() const { return playing_; }
    int32_t current_frame() const { return frame_; }
    bool restart_pending() const { return restart_pending_; }

    EndCallback end_callback;

    // ---- placement and colour (each write only when the value differs)
    bool SetWorldAnchor(const platform::d3d::Vector3& point);
    bool SetWorldExtent(float x, float y);
    void SetGroundHeight(float height);
    void SetColor(uint32_t argb);
    void SetFlipX(bool flip);
    void SetVisible(bool visible) { visible_ = visible; }
    uint32_t color() const { return color_; }

    // ---- evaluation (lazy: drawing and bounds call Evaluate when the frame is dirty)
    void BindParts(const AnimationRef& ref);
    void Evaluate();
    void UpdateVertexColors();
    void ComputePartColors(PartState& part);

    // ---- drawing (Draw runs inside a render context)
    void Prepare(const ViewSnapshot& view);
    void UpdateWorldMatrix();
    void FitToWorldAnchor(const ViewSnapshot& view);
    void ProjectVertices();
    Bounds GetBounds(const ViewSnapshot& view, const DrawFilter& filter);
    void Draw(CRenderPreprocess& context, const DrawFilter& filter);
    // pass 1: depth pass, 2: colour pass.
    class PartRun;
    static void SnapIfPointFiltered(const CRenderPreprocess& context, PartState& part);
    void DrawPart(CRenderPreprocess& context, const DrawFilter& filter, PartState& part, int32_t pass,
                  PartRun& run);

    bool visible() const { return visible_; }
    bool world_anchored() const { return world_anchored_; }
    const platform::d3d::Vector3& world_anchor() const { return world_anchor_; }
    float world_extent_x() const { return world_extent_[0]; }
    float world_extent_y() const { return world_extent_[1]; }
    const platform::d3d::Vector3& position() const { return position_; }
    float scale_x() const { return scale_[0]; }
    float scale_y() const { return scale_[1]; }
    bool flip_x() const { return flip_x_; }
    float ground_height() const { return ground_height_; }

    bool frame_dirty() const { return frame_dirty_; }
    bool geometry_dirty() const { return geometry_dirty_; }
    const std::vector<PartState>& part_states() const { return parts_; }
    const std::vector<PartState*>& draw_list() const { return draw_list_; }
    const std::shared_ptr<const Project>& project() const { return project_; }

private:
    CArticulated() = default;
    bool Advance(double step, std::shared_ptr<CArticulated>& self);
    void StopAtEnd();
    void SyncFrame();
    int32_t FrameAt(double time) const;
    void EvaluatePart(PartState& state, PartValues& values, int32_t frame);
    void FindPartCell(PartState& state, const Keyframe& key);

    std::weak_ptr<CArticulated> self_;
    std::shared_ptr<const Project> project_;

    // placement
    platform::d3d::Matrix world_;
    platform::d3d::Plane card_;
    platform::d3d::Vector3 position_;
    platform::d3d::Vector3 world_anchor_;
    float scale_[2] = {1, 1};
    float world_extent_[2] = {1, 1};
    bool flip_x_ = false;
    bool world_anchored_ = false;
    bool matrix_dirty_ = true;

    // playback
    AnimationRef current_;
    double length_ = 0;
    double time_ = 0;
    int32_t last_frame_ = 0;
    int32_t frame_ = 0;
    bool playing_ = false;
    bool loop_ = false;
    bool restart_pending_ = false;

    // part container
    std::vector<PartState> parts_;
    std::vector<PartState*> draw_list_;
    uint32_t color_ = 0xFFFFFFFFu;
    float ground_height_ = std::numeric_limits<float>::quiet_NaN();
    float ground_plane_height_ = std::numeric_limits<float>::quiet_NaN();
    platform::d3d::Plane ground_plane_;
    uint32_t camera_generation_seen_ = 0;
    bool visible_ = true;
    bool frame_dirty_ = false;
    bool geometry_dirty_ = false;
};

// A part's corner colour blended with the instance colour (floats 0..1, r g b a).
std::array<float, 4> BlendColor(uint32_t instance_argb, int32_t mode, const CornerColor& corner, float alpha);

}  // namespace quenlow::articulated
