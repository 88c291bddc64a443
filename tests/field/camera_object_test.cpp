// The user's camera controls and the camera glide.
#include "field/camera_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "field/field_extend.h"
#include "field/mouse_camera.h"
#include "graphics/shared_values.h"
#include "tests/field/field_input.h"

namespace camera_object_test {

namespace field = quenlow::field;
// Radians in one degree. The camera's angles are in radians, so the tests write expected turns as
// degrees times this.
constexpr float kDeg = 0.017453292f;

// Camera and drag state carry over from one Frame call to the next within a test, so the expected
// values add up: a changed or inserted frame shifts the ones after it.
class MouseCameraTest : public ::testing::Test {
protected:
    // One frame: the buttons as given, the cursor at (x, y).
    bool Frame(int32_t x, int32_t y, bool left, bool right, bool middle = false, double step = 0.0) {
        input.Next();
        input.Button(0, left);
        input.Button(1, right);
        input.Button(2, middle);
        shell.cursor_x = x;
        shell.cursor_y = y;
        return field::MouseCameraControl(camera, drag, step);
    }
    field_test::FieldInput input;
    field_test::FieldShell shell;
    quenlow::graphic::raw_camera_t camera{{0, 0, 0}, 0.0f, 0.5f, 100.0f};
    field::mouse_drag_t drag;
};

TEST_F(MouseCameraTest, ARightDragTurnsAQuarterDegreeAcrossAndAnEighthUpAndDownAPixel) {
    // The frame in which the button goes down only starts the drag and reports no change. Turning
    // begins with the next cursor movement: 40 pixels across × 0.25° = 10°, then 40 pixels down ×
    // 0.125° = 5°.
    EXPECT_FALSE(Frame(100, 100, false, true));
    EXPECT_TRUE(drag.dragging);
    EXPECT_TRUE(Frame(140, 100, false, true));
    EXPECT_NEAR(camera.yaw, 10 * kDeg, 1e-5);
    EXPECT_TRUE(Frame(140, 140, false, true));
    EXPECT_NEAR(camera.pitch, 0.5f + 5 * kDeg, 1e-5);
    // A middle drag moves the distance; so do both buttons together.
    Frame(140, 140, false, false);
    Frame(140, 140, false, false, true);
    // One pixel down adds 64 × kDeg, about 1.117, to the distance.
    Frame(140, 141, false, false, true);
    EXPECT_NEAR(camera.distance, 100.0f + kDeg * 64, 1e-4);
    // The cursor stays at y = 141 while the buttons change, so this frame adds nothing; the next
    // pixel brings the total to two.
    Frame(140, 141, true, true, false);
    Frame(140, 142, true, true, false);
    EXPECT_NEAR(camera.distance, 100.0f + 2 * kDeg * 64, 1e-4);
}

TEST_F(MouseCameraTest, ReleasingTheRightButtonEndsADragWhileTheLeftIsHeld) {
    Frame(100, 100, true, true);
    EXPECT_TRUE(drag.dragging);
    Frame(100, 100, true, false);
    EXPECT_FALSE(drag.dragging);
}

TEST_F(MouseCameraTest, AFrameOfWheelNotchesAsksForFiveAndZoomsAHundredASecond) {
    input.Next();
    // Three notches one way ask for 5 units, and the single notch the other way below also takes
    // back 5: the direction counts, not the number of notches.
    input.state.mouse.wheel = -360;  // three notches towards the user
    EXPECT_TRUE(field::MouseCameraControl(camera, drag, 1.0 / 60));
    EXPECT_NEAR(camera.distance, 100.0f + 100.0f / 60, 1e-4);
    // At 100 units a second a frame of 1/60 s covers 1.667, so the 5 units take three frames: the
    // one above and these two.
    for (int frame = 0; frame < 2; ++frame) Frame(0, 0, false, false, false, 1.0 / 60);
    EXPECT_NEAR(camera.distance, 105.0f, 1e-3);
    EXPECT_NEAR(drag.pending_zoom, 0.0, 1e-9);
    EXPECT_FALSE(Frame(0, 0, false, false, false, 1.0 / 60));
    input.Next();
    input.state.mouse.wheel = 120;  // away from the user
    // A whole second would allow 100 units, but the zoom stops at the 5 asked for, from 105 back
    // to 100.
    field::MouseCameraControl(camera, drag, 1.0);
    EXPECT_NEAR(camera.distance, 100.0f, 1e-3);
}

TEST_F(MouseCameraTest, TheKeysTurnAndZoomOnlyWhenAsked) {
    input.Key(0xC8, true);  // Up
    input.Key(0xCD, true);  // Right
    input.Key(0xD1, true);  // Page Down
    EXPECT_FALSE(field::KeyboardCameraControl(camera, 1.0, false, false));
    // The third argument lets the keys turn the camera, the fourth lets them zoom. In a second the
    // pitch rises 25° and the yaw falls 90°; the zoom below covers 50 units in half a second.
    EXPECT_TRUE(field::KeyboardCameraControl(camera, 1.0, true, false));
    EXPECT_NEAR(camera.pitch, 0.5f + 25 * kDeg, 1e-5);
    EXPECT_NEAR(camera.yaw, -90 * kDeg, 1e-5);
    EXPECT_FLOAT_EQ(camera.distance, 100.0f);
    EXPECT_TRUE(field::KeyboardCameraControl(camera, 0.5, false, true));
    EXPECT_FLOAT_EQ(camera.distance, 150.0f);
}

TEST(CameraGlideTest, TheCameraGlidesByItsFactorsAndAUnitOfZeroCopies) {
    field::SFieldExtend record;
    record.camera = {{0, 0, 0}, 0.0f, 0.0f, 100.0f};
    // Look-at x, y, z, then yaw, pitch and distance; camera_follow uses the same order.
    const float target[6] = {10, 0, 0, 1, 0, 50};
    std::fill(std::begin(record.camera_follow), std::end(record.camera_follow), 1.0f);
    record.camera_follow[0] = 9.0f;  // x lags 9 frames
    // In one frame the factor of 9 covers a tenth of the gap, 0 to 1 out of 10, while a factor of
    // 1 arrives at once: yaw 0 to 1, distance 100 to 50.
    EXPECT_TRUE(record.ApproachCamera(target, 1.0 / 60, 1.0 / 60));
    EXPECT_FLOAT_EQ(record.camera.at.x, 1.0f);
    EXPECT_FLOAT_EQ(record.camera.yaw, 1.0f);
    EXPECT_FLOAT_EQ(record.camera.distance, 50.0f);
    EXPECT_FALSE(record.ApproachCamera(target, 1.0, 0.0));
    EXPECT_FLOAT_EQ(record.camera.at.x, 10.0f);
}

class CameraObjectTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The object list and the environment outlast a test. Left alone, they would hand its
        // camera to the next one, which expects exactly one object in the list.
        mirabek::FieldObjectList().clear();
        mirabek::FieldObjectEnvironment() = field::SFieldExtend();
    }
};

TEST_F(CameraObjectTest, AnEyeTurnsTheCameraAboutItsLookAtPoint) {
    auto camera = mirabek::CreateCameraObject();
    ASSERT_EQ(mirabek::FieldObjectList().size(), 1u);
    EXPECT_EQ(camera->description().kind, mirabek::object_kind::kCamera);
    EXPECT_EQ(camera->GetTarget(), 0);
    // With the look-at point at the origin, yaw 0 puts the eye on the -z side. Ten up and ten back
    // give a pitch of 45° and a distance of √200.
    camera->SetEye(0, 10, -10);
    EXPECT_NEAR(camera->GetDistance(), std::sqrt(200.0f), 1e-5);
    EXPECT_NEAR(camera->GetRotation().x, 45 * kDeg, 1e-5);
    EXPECT_NEAR(camera->GetRotation().y, 0.0f, 1e-6);
    const mirabek::Vector3 eye = camera->GetPosition();
    EXPECT_NEAR(eye.x, 0, 1e-4);
    EXPECT_NEAR(eye.y, 10, 1e-4);
    EXPECT_NEAR(eye.z, -10, 1e-4);
    // From the side, about a raised look-at point.
    camera->SetLookAt(1, 2, 3);
    // SetPosition moves the eye, as SetEye does, not the look-at point. An eye 10 units along +x
    // from that point means a yaw of -90°.
    camera->SetPosition(11, 2, 3);
    EXPECT_NEAR(camera->GetRotation().y, -90 * kDeg, 1e-5);
    EXPECT_NEAR(camera->GetEye().x, 11, 1e-4);
    // An eye on the look-at point keeps the turn.
    camera->SetEye(1, 2, 3);
    EXPECT_NEAR(camera->GetRotation().y, -90 * kDeg, 1e-5);
    EXPECT_EQ(camera->GetDistance(), 0.0f);
    camera->SetTarget(-10);
    EXPECT_EQ(camera->GetTarget(), -10);
}

TEST_F(CameraObjectTest, TheCameraSavesTakesAndGlidesTheEnvironmentsCamera) {
    field::SFieldExtend& record = mirabek::FieldObjectEnvironment();
    record.camera = {{1, 2, 3}, 0.5f, 0.25f, 60.0f};
    const float follow[6] = {2, 2, 2, 3, 4, 5};
    std::copy(follow, follow + 6, record.camera_follow);
    auto camera = mirabek::CreateCameraObject();
    camera->SaveState();
    camera->RestoreState();
    EXPECT_EQ(camera->GetLookAt().z, 3.0f);
    // The record lists yaw before pitch, but the rotation holds pitch in x and yaw in y, so 0.5
    // and 0.25 change places.
    EXPECT_EQ(camera->GetRotation().x, 0.25f);
    EXPECT_EQ(camera->GetRotation().y, 0.5f);
    EXPECT_EQ(camera->GetDistance(), 60.0f);
    // Six follow factors become four: one for the look-at point, whose three are equal here, then
    // yaw, pitch and distance.
    EXPECT_EQ(camera->GetApproach(), (mirabek::ObjectColor{2, 3, 4, 5}));
    // The object moves; the environment follows at its update, with its glide.
    camera->SetLookAt(11, 2, 3);
    camera->SetLookAtOffset(0, 1, 0);
    // Factors of 1 let the environment arrive within a single update, so the checks below can ask
    // for exact values.
    camera->SetApproach(1, 1, 1, 1);
    camera->SetDistance(90);
    camera->Update(1.0 / 60);
    EXPECT_EQ(record.camera.at.x, 11.0f);
    // The look-at height of 2 plus the offset of 1.
    EXPECT_EQ(record.camera.at.y, 3.0f);
    EXPECT_EQ(record.camera.distance, 90.0f);
    EXPECT_EQ(record.camera_follow[5], 1.0f);
    camera->flags = 0;  // without its update flag it leaves the environment alone
    camera->SetDistance(10);
    camera->Update(1.0 / 60);
    EXPECT_EQ(record.camera.distance, 90.0f);
    // Taking the camera back.
    record.camera.yaw = 1.5f;
    camera->TakeFieldCamera();
    EXPECT_EQ(camera->GetRotation().y, 1.5f);
    // The environment's 90 replaces the 10 set on the object while its update flag was off.
    EXPECT_EQ(camera->GetDistance(), 90.0f);
}

}  // namespace camera_object_test
