// The particle scene of scenario and title scenes.
//
// A scene can fill the view with falling flakes, drifting lights, rising sparks or
// falling streaks: `CSceneMgr` emits billboard particles at a steady rate into a box
// around the camera's target, recycles finished ones and draws them in one batch of
// its own, seen through a camera of its own (`SceneCamera`). The scenario's script
// functions fill `SceneSettings` and the camera, then make the scene with
// `CSceneMgr::Create` and start it; the effects side keeps only a weak handle to it
// (`CSceneMgr::Current`), so a scene the effect list dropped is simply gone.
//
// The scene runs in the particle run group and draws in pass 5 with layer mask
// 0x80000000. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_device.h"
#include "graphics/d3d_texture.h"
#include "platform/d3d/math.h"

// What the next scene shows (one process-wide record).
struct SceneSettings {
    static constexpr int32_t kFlakes = 0, kLights = 1, kSparks = 2, kStreaks = 3, kNone = 4;

    int32_t kind = kNone;
    float speed_factor = 1;
    float size_factor = 1;
    double rate = 1;
    std::string texture;
    float half_width = 50;
    float top = 50;
    float half_depth = 50;
    float bottom = -50;

    static SceneSettings& Get();

    // The scene information from a script: kind, speed, size, rate and texture, with the
    // box that suits the kind (kinds outside 0..3 keep the box). An empty name or one starting with "*" takes
    // the kind's own texture. A rate at or below 0 or not finite, a speed or size factor of 0 or not finite,
    // or a texture name that is not a plain file name is refused with a log line; the settings stay as they
    // were and the result is false.
    bool SetInfo(int32_t kind, float speed_factor, float size_factor, double rate, const char* texture);
    // The box: one half extent for x and z, then the top and bottom about the target's y.
    void SetArea(float half_extent, float top, float bottom);
};

// The scene's own camera: a turn from the start to the end rotation over the duration.
struct SceneCamera {
    float start[3] = {0, 0, 0};  // yaw, pitch, roll in radians
    float end[3] = {0, 0, 0};
    double duration = 0;
    double elapsed = 0;
    float fov = 0;  // radians; 0 is pi/3

    static SceneCamera& Get();

    // From a script, angles in degrees: turns from the previous end rotation over the
    // duration, or shows the new rotation at once when the duration is 0.
    void Set(float yaw_degrees, float pitch_degrees, float roll_degrees, double duration);
    void SetFov(float radians) { fov = radians; }
    // Advances the turn, held at its end.
    void Advance(double dt);
    // The view rotation at the current point of the turn.
    platform::d3d::Quaternion Rotation() const;
};

class CSceneMgr : public CEffect {
public:
    // Bit 0 of a particle's flags: in use.
    static constexpr uint32_t kInUse = 1;

    CSceneMgr();
    ~CSceneMgr() override;

    // Makes a scene (registered) and keeps it as the current one.
    static std::shared_ptr<CSceneMgr> Create();
    // The scene Create made last, while it lives.
    static std::shared_ptr<CSceneMgr> Current();
    // Drops the current scene from the effect list.
    static void Release();

    // Loads the settings' texture, shows and runs the scene; with `pre_run` steps it
    // ahead so that the field is full when it is first seen.
    void Start(bool pre_run);
    // Refills the first finished particle, else adds one.
    void EmitParticle();
    bool Update(double dt) override;
    bool Draw() override;

    TextureRef texture;
    std::vector<std::unique_ptr<CBillboard>> particles;
    bool active = false;
    bool visible = false;

private:
    struct SavedCamera {
        EffectCameraRecord camera;
        platform::d3d::Matrix world = platform::d3d::Matrix::Identity();
        bool world_read = false;
    };
    // Sets the scene camera and projection and refreshes the view; returns what it saved.
    static SavedCamera ApplyCamera();
    static void RestoreCamera(const SavedCamera& saved);
};

// The particle one emission of a kind makes around the point `target` (null for kinds
// outside 0..3). Exposed for tests.
std::unique_ptr<CBillboard> MakeSceneParticle(const SceneSettings& settings,
                                              const platform::d3d::Vector3& target);
