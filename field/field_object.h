// Field objects: the things a field scene places in its 3D field.
//
// Every kind (the sprite and mesh characters here, the stage and the camera of the
// scene) derives from `mirabek::CObject`, which holds the placement, colour, facing,
// time scale and flags they all share; the scene moves, animates and draws them
// through its virtual operations. Live objects are held, shared, in the process-wide
// `FieldObjectList` (creation order); the stage's passes walk it to draw them. All
// objects share one field description, `FieldObjectEnvironment`: the stage applies
// it, the camera and the scene move its camera, the sprites read its azimuth.
//
// Angles are radians; a rotation is (pitch, yaw, roll); colours are four reals in
// 0..1; steps are double seconds. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/math.h"

namespace quenlow::field {
struct SFieldExtend;
}

namespace mirabek {

using Vector3 = platform::d3d::Vector3;
using ObjectColor = std::array<float, 4>;  // red, green, blue, alpha

// Object kinds.
namespace object_kind {
inline constexpr int32_t kSprite = 2;
inline constexpr int32_t kModel = 3;
inline constexpr int32_t kStage = 5;
inline constexpr int32_t kCamera = 6;
}  // namespace object_kind

// Object flags.
namespace object_flag {
inline constexpr uint8_t kUpdate = 0x1;  // `Update` works
inline constexpr uint8_t kDraw = 0x2;    // the object is drawn
inline constexpr uint8_t kRemove = 0x4;  // the owner drops it from the list
}  // namespace object_flag

// What an object is given when it is made (copied whole by `ApplyDescription`).
struct ObjectDescription {
    int32_t values[2] = {0, 0};  // kept, read by nothing
    int32_t kind = 0;
    char name[64] = {};
    char sub_name[32] = {};
    int32_t direction_count = 0;  // sprites: views of their motions
    float size = 1;
    float body_radius = 0;
    float fourth = 0;  // kept, read by nothing
    float height_offset = 0;
    float body_height = 0;
};

class CObject {
public:
    // Indices of `SetUserValue` beyond this are refused: the index may come from data.
    static constexpr int32_t kMaxUserValues = 256;

    CObject();
    virtual ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    void ApplyDescription(const ObjectDescription& description) { description_ = description; }
    const ObjectDescription& description() const { return description_; }

    // ---- resources -------------------------------------------------------------------------
    virtual void Release() {}
    // Logs "<class> Loading."; the kinds load their resource. False leaves the object empty.
    virtual bool Load(const char* path);
    virtual const char* ClassName() const { return "CObject"; }

    // ---- placement -------------------------------------------------------------------------
    virtual void SetPosition(float x, float y, float z) { SetPosition(Vector3{x, y, z}); }
    virtual void SetPosition(const Vector3& v) { position_ = v; }
    virtual void SetOffset(float x, float y, float z) { SetOffset(Vector3{x, y, z}); }
    virtual void SetOffset(const Vector3& v) { offset_ = v; }
    virtual void SetScale(float x, float y, float z) { SetScale(Vector3{x, y, z}); }
    virtual void SetScale(const Vector3& v) { scale_ = v; }
    virtual void SetPivot(float x, float y, float z) { SetPivot(Vector3{x, y, z}); }
    virtual void SetPivot(const Vector3& v) { pivot_ = v; }
    // Yaw first; stored as (pitch, yaw, roll).
    virtual void SetRotation(float yaw, float pitch, float roll) { SetRotation(Vector3{pitch, yaw, roll}); }
    virtual void SetRotation(const Vector3& pitch_yaw_roll) { rotation_ = pitch_yaw_roll; }
    virtual void SetColor(float r, float g, float b, float a) { SetColor(ObjectColor{r, g, b, a}); }
    virtual void SetColor(const ObjectColor& c) { color_ = c; }
    virtual Vector3 GetPosition() const { return position_; }
    virtual Vector3 GetOffset() const { return offset_; }
    virtual Vector3 GetScale() const { return scale_; }
    virtual Vector3 GetPivot() const { return pivot_; }
    virtual Vector3 GetRotation() const { return rotation_; }
    virtual ObjectColor GetColor() const { return color_; }
    virtual void SetYaw(float angle) { rotation_.y = angle; }
    // The yaw of a direction 0..7 (45° apart).
    virtual void SetFacing(int32_t direction);
    virtual float GetYaw() const { return rotation_.y; }
    virtual int32_t GetFacing() const;

    // ---- motions and time ------------------------------------------------------------------
    virtual void ResetMotion() {}
    virtual void PlayMotion(const char* /*name*/, bool /*loop*/, double /*start*/) {}
    // Seconds; 0 without such a motion.
    virtual double GetMotionLength(const char* /*name*/) { return 0; }
    virtual void SetTimeScale(double scale) { time_scale_ = scale; }
    virtual double GetTimeScale() const { return time_scale_; }
    // Advances the object's timeline by the scaled step (while flag bit 0 is set).
    virtual void Update(double step);

    // ---- drawing ----------------------------------------------------------------------------
    // (pass mode, whether the owner advances the drawn resource)
    virtual void DrawInPass(int32_t /*mode*/, bool /*owner_driven*/) {}
    // Ground shadows draw only with a ground-shadow texture, and nothing installs one.
    virtual void DrawShadow() {}
    virtual void SaveState() {}
    virtual void RestoreState() {}

    // ---- user values ----------------------------------------------------------------------------
    // Grows the values with zeros up to the index; an index outside 0..kMaxUserValues-1
    // is logged and ignored.
    void SetUserValue(int32_t index, int32_t value);
    // 0 for an index not stored.
    int32_t GetUserValue(int32_t index) const;
    const std::vector<int32_t>& user_values() const { return user_values_; }

    int32_t id = 0;  // the creator's tag (`FindObjectById`)
    uint8_t flags = object_flag::kUpdate | object_flag::kDraw;

protected:
    // The timeline's part of every kind's update: the scaled step when it is positive.
    void AdvanceTimeline(double scaled_step);

    ObjectDescription description_;
    std::vector<int32_t> user_values_;
    Vector3 position_;
    Vector3 offset_;
    Vector3 scale_{1, 1, 1};
    Vector3 pivot_;
    Vector3 rotation_;  // pitch, yaw, roll
    ObjectColor color_{1, 1, 1, 1};
    double time_scale_ = 1;
};

using ObjectRef = std::shared_ptr<CObject>;

// ---- the process's objects -----------------------------------------------------------------------
// The scene that fills the list empties it when it ends, while the graphics layer
// that its objects' sprites and meshes live in is still up.
std::vector<ObjectRef>& FieldObjectList();
quenlow::field::SFieldExtend& FieldObjectEnvironment();

// Kind 2 a sprite, kind 3 a mesh character, loaded from the path and appended to the
// list; any other kind, or a failed load, gives empty.
ObjectRef CreateFieldObject(int32_t kind, const char* path);
// The first listed object with that id, or empty.
ObjectRef FindObjectById(int32_t id);

// ---- angles ------------------------------------------------------------------------------------
// A value in [0, period).
float WrapAngle(float value, float period);
// Radians → the nearest of 8 directions (0 at 0, 45° apart).
int32_t FacingFromAngle(float radians);
// A real colour component → 0..255 (1 and above 255, 0 and below 0, else rounded).
uint32_t ColorByte(float c);

}  // namespace mirabek
