// The developer's effect-test scene: a character on a field stage, walked with the
// mouse, the keys or a pad under an orbit camera, while effects play in the stage's
// passes.
//
// The scene (`CEffTest`, a `CGameMain`) runs as the process "EffTest" through
// `CGameProc`, which the scripts reach through the process-wide instance slot
// (`EffectTestInstance`). The scripts make a process (it stands just below the "Script"
// process) and set it up, and it settles for a second; `EffectTestBegin` brings it to the top;
// a still right click, Esc or pad button 2 hands the top back to "Script" with
// "Result" 1, and walking into the exit a script marked on the ground hands it back
// with "Result" 2, so that a story can go on from a place. The scene owns the field objects, their timelines,
// the effects and the collision mesh while it lives and empties them when it goes. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/process.h"
#include "field/collision.h"
#include "field/field_object.h"
#include "field/mouse_camera.h"

namespace mirabek {

class CFieldObj;
class CCameraObj;

// A scene run as a process.
class CGameMain {
public:
    explicit CGameMain(std::string scene_name) : name(std::move(scene_name)) {}
    virtual ~CGameMain() = default;
    CGameMain(const CGameMain&) = delete;
    CGameMain& operator=(const CGameMain&) = delete;

    virtual void Begin() {}
    virtual void Update(double step) = 0;
    virtual void Draw() = 0;
    virtual int32_t OnMessage(window_handle_t /*window*/, uint32_t /*message*/, uintptr_t /*wparam*/,
                              intptr_t /*lparam*/) {
        return 1;
    }
    virtual void Prepare() {}
    virtual void OnActivated() {}
    virtual void OnProcessHook() {}

    std::string name;
    quenlow::field::mouse_drag_t drag;
};

// What the scene needs of the shell and the effect runtime above it; the shell fills
// it at start-up, tests with fakes. Empty entries: cursor kind 1, the client area
// unknown, no effects to destroy.
struct effect_test_host_t {
    std::function<int32_t()> cursor_kind;  // 0 hidden, 1 normal, 2 over an active item
    std::function<bool(int32_t* width, int32_t* height)> client_size;
    std::function<void()> destroy_effects;
};
effect_test_host_t& EffectTestHost();

// The scene's process-wide values.
struct effect_test_globals_t {
    int32_t special_motion = 0;  // 1..10 of the table; 0 none
    bool special_loop = false;
    bool test_switch = false;  // the developer's toggle, flipped by a typed word
};
effect_test_globals_t& EffectTestGlobals();

// The motion names chosen with Shift and a digit: entry n - 1 for number n (key 0 is 10).
const std::array<const char*, 10>& SpecialMotionTable();

class CEffTest : public CGameMain {
public:
    // Object ids of the scene.
    static constexpr int32_t kStageId = -1, kCharacterId = -10, kCameraId = -20;
    // The look-at point stands this far above the character's feet.
    static constexpr float kLookHeight = 2.6666667f;
    // The typed word that flips the test switch.
    static constexpr const char* kSwitchWord = "efftestx";
    // "Result" when the user leaves, and when the character walks into the exit.
    static constexpr int32_t kResultLeft = 1, kResultExit = 2;

    CEffTest();
    ~CEffTest() override;

    // Stage, collision mesh, character and camera of a field and a character, then a
    // second of settling updates. False (logged) without a stage or a character.
    bool Setup(const char* field_name, const char* character_name);
    void Update(double step) override;
    void Draw() override;
    int32_t OnMessage(window_handle_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

    // A mesh of the mesh folder placed on the stage: scaled, turned (radians) and moved.
    bool AddFieldModel(const char* mesh_name, const Vector3& position, const Vector3& scale, float pitch,
                       float yaw, float roll);
    // The user's frame while the scene is on top.
    void HandleInput(double t);

    // ---- the scene's objects (held by the object list) ----------------------------------
    std::weak_ptr<CFieldObj> stage;
    std::weak_ptr<CObject> character;
    std::weak_ptr<CCameraObj> camera;
    bool sprite_character = false;  // the character is a sprite (else a mesh)
    double speed_factor = 1;

    // ---- input state ------------------------------------------------------------------
    std::array<int32_t, 2> exit_click{-1, -1};  // the cursor when an exit button went down
    bool right_latch = false;
    bool idle = false;
    bool wait_for_idle = false;
    double motion_lock = 0;  // seconds a special motion still holds the character

    // ---- walking ------------------------------------------------------------------------
    quenlow::field::Collision* collision = nullptr;  // one reference while set
    quenlow::field::GroundWalker walker;
    bool place_walker = false;  // put the walker on the mesh before its next step

    // ---- the exit: a circle on the ground (x, z); none while the radius is 0 -----------
    float exit_x = 0, exit_z = 0, exit_radius = 0;

private:
    void PlayStand();
    // The top back to "Script" with the result, and the character standing.
    void HandBack(int32_t result);
    bool InExit(const Vector3& at) const;
};

// The process template: a scene on the process stack.
template <class Scene>
class CGameProc : public CProcess {
public:
    // Pushed on top, then the "Script" process (when there is one) is put back above it.
    CGameProc() : CProcess("EffTest"), scene(std::make_shared<Scene>()) {
        if (CProcess* script = FindProcessByName("Script")) BringProcessToTop(script);
    }
    int32_t Update(double step) override {
        if (scene) {
            scene->Prepare();
            scene->Update(step);
        }
        return 1;
    }
    int32_t Draw() override;
    int32_t OnWindowMessage(window_handle_t window, uint32_t message, uintptr_t wparam,
                            intptr_t lparam) override {
        if (!scene) return 1;
        scene->Prepare();
        if (message == 6 && (wparam & 0xFFFF) != 0) scene->OnActivated();
        return scene->OnMessage(window, message, wparam, lparam);
    }
    void Reserved() override {
        if (scene) scene->OnProcessHook();
    }

    std::shared_ptr<Scene> scene;
};

// While a process is on top: the process beneath it that the scripts see (the first
// other process above the "Script" process, then "Script"; or "Script"; or the first
// other), with this process's visible flag lowered meanwhile.
void DrawProcessBeneath(CProcess& self);

template <class Scene>
int32_t CGameProc<Scene>::Draw() {
    if (GetTopProcess() == this) DrawProcessBeneath(*this);
    if (scene) {
        scene->Prepare();
        scene->Draw();
    }
    return 1;
}

using CEffTestProc = CGameProc<CEffTest>;

// The current effect-test process; empty while none.
std::unique_ptr<CEffTestProc>& EffectTestInstance();

// ---- what the scripts do with it --------------------------------------------------------------
void EffectTestRelease();
// The process's active and visible flags.
void EffectTestSetEnable(bool on);
// The scene's start: active, visible and on top; false without a process.
bool EffectTestBegin();
// One update with a step of 0 and one draw.
void EffectTestDrawOnce();
// (x, y, z, scale x, y, z, pitch, yaw, roll)
bool EffectTestAddObject(const char* mesh_name, const float values[9]);
// The exit: a circle of the radius around (x, z) on the ground; a radius of 0 or less
// removes it. The character walking into it hands the top back with "Result" 2 (one
// already standing in it when the scene begins must step out first). False without
// a scene.
bool EffectTestSetExit(float x, float z, float radius);

// ---- input helpers ------------------------------------------------------------------------------
// True without a mouse; else when the wheel did not turn and no mouse button is held.
bool IsMouseIdle();
bool MouseMovedBothAxes();
// The pad stick and the movement keys as a pair in the pad's range; false for (0, 0).
bool ReadMoveKeys(int32_t* x, int32_t* y);
// The ground direction of a key pair as the camera sees it; false for (0, 0).
bool KeyGroundDirection(int32_t x, int32_t y, Vector3* out);
// The ground direction from a world point towards the cursor as the camera sees it.
Vector3 CursorGroundDirection(const Vector3& point);

}  // namespace mirabek
