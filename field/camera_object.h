// The camera of a field scene as a field object.
//
// `CCameraObj` mirrors the environment's orbit camera (field_objects.h): its pivot is
// the look-at target, its rotation (elevation, azimuth, 0), its scale's z the
// distance and its colour the four glide factors (target, azimuth, elevation,
// distance); user value 0 names the object it follows. It can take the environment's
// camera over, save and restore it, and each update glides the environment's camera
// towards its own values. The scene owns it through `FieldObjectList`. Main thread only.
#pragma once

#include <array>
#include <memory>

#include "field/field_object.h"
#include "field/mouse_camera.h"

namespace mirabek {

class CCameraObj : public CObject {
public:
    CCameraObj();
    ~CCameraObj() override;

    const char* ClassName() const override { return "CCameraObj"; }
    // The position of a camera is its eye.
    void SetPosition(float x, float y, float z) override { SetEye(Vector3{x, y, z}); }
    void SetPosition(const Vector3& v) override { SetEye(v); }
    Vector3 GetPosition() const override { return GetEye(); }
    void Update(double step) override;
    // The environment's camera and glide factors into the saved fields.
    void SaveState() override;
    // The object from the saved fields; the environment follows at the next update.
    void RestoreState() override;

    void SetTarget(int32_t id) { SetUserValue(0, id); }
    int32_t GetTarget() const { return GetUserValue(0); }
    void SetEye(float x, float y, float z) { SetEye(Vector3{x, y, z}); }
    // Turns the camera about its look-at point so that its eye passes through the point.
    void SetEye(const Vector3& eye);
    void SetLookAt(float x, float y, float z) { SetLookAt(Vector3{x, y, z}); }
    void SetLookAt(const Vector3& at) { pivot_ = at; }
    void SetDistance(float d) { scale_.z = d; }
    void SetApproach(float target, float azimuth, float elevation, float distance) {
        SetApproach(ObjectColor{target, azimuth, elevation, distance});
    }
    void SetApproach(const ObjectColor& factors) { color_ = factors; }
    // The eye of the look-at point, rotation and distance (the offset not added).
    Vector3 GetEye() const;
    Vector3 GetLookAt() const { return pivot_; }
    float GetDistance() const { return scale_.z; }
    ObjectColor GetApproach() const { return color_; }
    void SetLookAtOffset(float x, float y, float z) { SetLookAtOffset(Vector3{x, y, z}); }
    void SetLookAtOffset(const Vector3& offset) { look_at_offset_ = offset; }
    Vector3 GetLookAtOffset() const { return look_at_offset_; }
    // Look-at, rotation, distance and glide factors from the environment.
    void TakeFieldCamera();

private:
    std::array<float, 6> saved_camera_{};    // target x, y, z, azimuth, elevation, distance
    std::array<float, 6> saved_approach_{};  // the same order
    Vector3 look_at_offset_;
};

// A new camera, appended to the list.
std::shared_ptr<CCameraObj> CreateCameraObject();

// The user's controls on the environment's camera (mouse_camera.h).
bool MouseCameraControl(quenlow::field::mouse_drag_t& state, double step);
bool KeyboardCameraControl(double step, bool rotate, bool zoom);

}  // namespace mirabek
