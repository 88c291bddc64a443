// Sprites: on-screen instances of sprite files that play their animations.
//
// An `ISprite` holds a reference to a shared `SpriteData`, a position, scale,
// colour, blend mode and rotation, and the state of the animation it plays. Every
// live sprite is in the process-wide sprite list, in creation order. Each frame the
// shell advances every sprite (`AdvanceAll`) and, after the running process has
// drawn, draws the visible sprites nobody drew (`DrawUndrawn`). Owners read the
// animation's frame, label and end events through three callbacks.
//
// Ownership: sprites are made by `New`/`CreateFromFile`/`Copy` and held by their
// owners through shared pointers; the list refers to them weakly. A sprite that a
// label callback destroys (result 0) is unlinked and its data released at once; the
// object itself lives until its last holder lets go, so no pointer dangles. A pass
// over the list skips sprites destroyed during the pass.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "graphics/d3d_app.h"
#include "graphics/sprite_data.h"

// Sprite flags.
namespace sprite_flag {
inline constexpr uint32_t kVisible = 0x1;
inline constexpr uint32_t kMirrorX = 0x2;
inline constexpr uint32_t kMirrorY = 0x4;
inline constexpr uint32_t kPlaying = 0x8;
inline constexpr uint32_t kLooping = 0x10;
inline constexpr uint32_t kGround = 0x400;
inline constexpr uint32_t kLit = 0x800;
inline constexpr uint32_t kPointMip = 0x1000;
inline constexpr uint32_t kIgnoreDepthRange = 0x10000;
inline constexpr uint32_t kOwnDepth = 0x20000;
inline constexpr uint32_t kGroundClip = 0x40000;
}  // namespace sprite_flag

class ISprite;
// Callbacks return 0 to stop the advance (a label callback's 0 destroys the sprite).
using SpriteAdvanceCallback = int (*)(ISprite* sprite, double step, uintptr_t user);
using SpriteEndCallback = int (*)(ISprite* sprite, double overflow, uintptr_t user);
using SpriteLabelCallback = int (*)(ISprite* sprite, uint8_t letter, uintptr_t user);

class ISprite : public std::enable_shared_from_this<ISprite> {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    // ---- making -------------------------------------------------------------------------------
    static std::shared_ptr<ISprite> New();
    // A loaded sprite, or null when the load fails.
    static std::shared_ptr<ISprite> CreateFromFile(const char* name, uint32_t mip_levels);
    // A sprite sharing this one's data, with its own serial and list entry.
    std::shared_ptr<ISprite> Copy() const;
    explicit ISprite(PrivateTag);
    virtual ~ISprite();
    ISprite(const ISprite&) = delete;
    ISprite& operator=(const ISprite&) = delete;

    // Loads the sprite file of a name (file id 6), sharing data already loaded. 1 or 0.
    int Load(const char* name, uint32_t mip_levels);
    // Unlinks the sprite and releases its data; what a label callback's 0 does.
    void Destroy();
    bool destroyed() const { return destroyed_; }

    // ---- animations ---------------------------------------------------------------------------
    int FindAnimation(const char* name, int length = -1) const;
    const SpriteAnimation* FindAnimationRecord(const char* name, int length = -1) const;
    int SetAnimation(const char* name, uint32_t new_flags, double start_time);
    int StartAnimation(const SpriteAnimation* record, uint32_t new_flags, double start_time);
    // 0 when a callback stopped it (or the sprite was destroyed), else 1.
    int Advance(double step);
    static void AdvanceAll(double step);

    // ---- drawing ------------------------------------------------------------------------------
    void Draw(bool set_blend_states);
    // Draws the current frame into the 3D scene at the world position (sprite_world.cpp):
    // pass 5 takes every part whose texture mode is below 5, another pass the parts of
    // that blend mode. The caller sets the pass's blend states and the scene's camera.
    void DrawInWorld(int32_t pass);
    // The frame's pass: every visible, not suspended sprite with data not drawn yet.
    static void DrawUndrawn();
    void GetBoundingRect(d3d::Rect* out) const;

    // ---- fields -------------------------------------------------------------------------------
    SpriteData* data = nullptr;  // one reference while set
    uint32_t flags = 0;
    float world_offset[3] = {0, 0, 0};
    float x = 0, y = 0, z = 0;
    float step[3] = {0, 0, 0};
    float angle = 0;
    float pivot_y = std::numeric_limits<float>::quiet_NaN();
    double total_time = 0, list_duration = 0, list_time = 0;
    uint32_t frame = 0xFFFFFFFFu;
    uint32_t frame_ms = 20;
    double frame_time = 0;
    uint32_t steps_due = 0, steps_done = 0;
    uint32_t in_list = 0;
    std::string animation_name;
    const uint16_t* loop_point = nullptr;
    const uint16_t* list_cursor = nullptr;
    const uint16_t* cursor = nullptr;
    d3d::Rect bounds{0, 0, -1, -1};
    uint32_t drawn = 0;
    int32_t blend_mode = 5;
    float scale_x = 0, scale_y = 0;
    float camera_pull = 0;
    uint32_t colour = 0;
    float light_scale = 1.0f;
    float speed = 1.0f;
    int32_t filter = 0;
    uint32_t suspended = 0;
    float pixels_per_unit = 64.0f;
    float depth_step = 1.0f;
    SpriteAdvanceCallback advance_callback = nullptr;
    uintptr_t advance_user = 0;
    SpriteEndCallback end_callback = nullptr;
    uintptr_t end_user = 0;
    SpriteLabelCallback label_callback = nullptr;
    uintptr_t label_user = 0;
    int32_t serial = 0;

private:
    void Link();
    void Unlink();
    void MoveSteps(uint32_t count);
    void SetData(SpriteData* new_data);
    bool destroyed_ = false;
};

// Inside the graphics layer: a part's source rectangle (l, t, r, b), its size and its
// offset as a sprite mirrored so shows them (the source's edges swapped, the offset
// taken from the other side).
struct MirroredPart {
    float l = 0, t = 0, r = 0, b = 0, w = 0, h = 0, dx = 0, dy = 0;
};
MirroredPart MirrorPart(const SpritePart& part, bool mirror_x, bool mirror_y);

// The live sprites in list order (the overlay of the system menus hides and restores them).
std::vector<std::shared_ptr<ISprite>> LiveSprites();
