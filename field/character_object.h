// The two character kinds of a field scene: a sprite seen from the camera's side
// (`CSpriteObj`) and a placed mesh (`CModelObj`).
//
// A sprite's motions come in views: a requested name such as "STAND_%d" is
// formatted with the view that the camera's azimuth relative to the character's yaw
// selects, through a hysteresis snap so that views do not flicker at their borders,
// and positive direction counts mirror the left half of the turn from the right. A
// mesh character advances its own model (the field's model pass leaves it alone)
// and cross-fades between its animation sets. Both advance their timeline first.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "field/field_object.h"

class ISprite;

namespace quenlow::field {
class CFieldMap;
}

namespace mirabek {

class CSpriteObj : public CObject {
public:
    // Pixels of the sprite per world unit.
    static constexpr float kPixelsPerUnit = 40.0f;

    CSpriteObj() = default;
    ~CSpriteObj() override;

    void Release() override;
    bool Load(const char* path) override;
    const char* ClassName() const override { return "CSpriteObj"; }
    void ResetMotion() override { current_motion_.clear(); }
    void PlayMotion(const char* name, bool loop, double start) override;
    double GetMotionLength(const char* name) override;
    void Update(double step) override;
    void DrawInPass(int32_t mode, bool owner_driven) override;

    const std::shared_ptr<ISprite>& sprite() const { return sprite_; }
    const std::string& current_motion() const { return current_motion_; }
    float last_view_angle() const { return last_view_angle_; }

private:
    std::shared_ptr<ISprite> sprite_;
    std::string current_motion_;
    float last_view_angle_ = 0;  // radians, relative to the camera
    std::string requested_motion_;
    uint32_t play_flags_ = 0;
};

class CModelObj : public CObject {
public:
    CModelObj();
    ~CModelObj() override;

    void Release() override;
    bool Load(const char* path) override;
    const char* ClassName() const override { return "CModelObj"; }
    void ResetMotion() override { current_motion_.clear(); }
    void PlayMotion(const char* name, bool loop, double start) override;
    double GetMotionLength(const char* name) override;
    void Update(double step) override;

    const std::shared_ptr<quenlow::field::CFieldMap>& map() const { return map_; }
    const std::string& current_motion() const { return current_motion_; }

private:
    std::shared_ptr<quenlow::field::CFieldMap> map_;
    std::string current_motion_;
    std::string requested_motion_;
};

// ---- views of a sprite ------------------------------------------------------------------------------
// The relative view angle r (radians, 0..2π) snapped against the last snapped angle,
// in radians; r itself between the snap bands.
float SnapViewAngle(float r, float last);
struct sprite_view_t {
    int32_t view = 0;
    bool mirror = false;
};
// The view and mirror flag of a snapped angle (radians) for a direction count.
sprite_view_t ViewForAngle(int32_t direction_count, float snapped);

// Switches a mesh to its animation set of that name, cross-fading over the blend
// time; a missing set is logged and the running one goes on.
void PlayMeshAnimation(quenlow::field::CFieldMap& map, const char* name, double blend);

}  // namespace mirabek
