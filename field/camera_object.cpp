/*
 * Copies camera values between this object and the environment's orbit camera. TakeFieldCamera
 * loads the object from the environment, SetEye changes only the object, and Update hands the
 * object's values over as a target to approach. SaveState reads the environment, not the object,
 * so a save made in mid-glide keeps the view reached so far.
 */
#include "field/camera_object.h"

#include <cmath>

#include "engine/has_3d.h"
#include "field/field_extend.h"
#include "graphics/shared_values.h"

namespace mirabek {

namespace camera_object_local {

constexpr double kGlideUnit = 1.0 / 60.0;

}  // namespace camera_object_local

CCameraObj::CCameraObj() {
    ObjectDescription description;
    description.kind = object_kind::kCamera;
    ApplyDescription(description);
}

CCameraObj::~CCameraObj() = default;

void CCameraObj::SetEye(const Vector3& eye) {
    const Vector3 d = pivot_ - eye;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    SetDistance(distance);
    // An eye on the look-at point has no direction: the camera keeps its turn.
    if (!(distance > 0.0f)) return;
    // With the look-at point at the origin and the eye at (0, 10, -10), d is (0, -10, 10) and the
    // distance 14.14, giving an elevation of asin(0.707), about 0.785, and an azimuth of 0.
    rotation_ = Vector3{std::asin(-d.y / distance), std::atan2(d.x, d.z), 0.0f};
}

Vector3 CCameraObj::GetEye() const {
    quenlow::graphic::raw_camera_t camera;
    camera.at = pivot_;
    camera.pitch = rotation_.x;
    camera.yaw = rotation_.y;
    camera.distance = scale_.z;
    return quenlow::core::camera_eye(camera);
}

void CCameraObj::TakeFieldCamera() {
    const quenlow::field::SFieldExtend& record = FieldObjectEnvironment();
    pivot_ = record.camera.at;
    rotation_ = Vector3{record.camera.pitch, record.camera.yaw, 0.0f};
    scale_.z = record.camera.distance;
    // Slots 0 to 2 are the target's three axes, which Update fills with one factor, so slot 0
    // stands for all three.
    color_ = ObjectColor{record.camera_follow[0], record.camera_follow[3], record.camera_follow[4],
                         record.camera_follow[5]};
}

void CCameraObj::SaveState() {
    const quenlow::field::SFieldExtend& record = FieldObjectEnvironment();
    quenlow::field::CameraValues(record.camera, saved_camera_.data());
    for (int i = 0; i < 6; ++i) saved_approach_[i] = record.camera_follow[i];
}

void CCameraObj::RestoreState() {
    pivot_ = Vector3{saved_camera_[0], saved_camera_[1], saved_camera_[2]};
    // The saved order has azimuth before elevation, while rotation_ holds elevation in x, hence
    // index 4 before 3.
    rotation_ = Vector3{saved_camera_[4], saved_camera_[3], 0.0f};
    scale_.z = saved_camera_[5];
    color_ = ObjectColor{saved_approach_[0], saved_approach_[3], saved_approach_[4], saved_approach_[5]};
}

void CCameraObj::Update(double step) {
    if (!(flags & object_flag::kUpdate)) return;
    const double s = step * time_scale_;
    // The timeline runs before the fields are read, so what it changes counts in this same update.
    AdvanceTimeline(s);
    quenlow::field::SFieldExtend& record = FieldObjectEnvironment();
    record.camera_follow[0] = record.camera_follow[1] = record.camera_follow[2] = color_[0];
    record.camera_follow[3] = color_[1];
    record.camera_follow[4] = color_[2];
    record.camera_follow[5] = color_[3];
    const Vector3 at = pivot_ + look_at_offset_;
    const float target[6] = {at.x, at.y, at.z, rotation_.y, rotation_.x, scale_.z};
    record.ApproachCamera(target, s, camera_object_local::kGlideUnit);
}

std::shared_ptr<CCameraObj> CreateCameraObject() {
    auto camera = std::make_shared<CCameraObj>();
    FieldObjectList().push_back(camera);
    return camera;
}

bool MouseCameraControl(quenlow::field::mouse_drag_t& state, double step) {
    return quenlow::field::MouseCameraControl(FieldObjectEnvironment().camera, state, step);
}

bool KeyboardCameraControl(double step, bool rotate, bool zoom) {
    return quenlow::field::KeyboardCameraControl(FieldObjectEnvironment().camera, step, rotate, zoom);
}

}  // namespace mirabek
