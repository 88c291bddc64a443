/*
 * Runs an interactive test scene in which a character walks about a loaded stage, and gives
 * scripts plain functions to drive it. Setup fills the shared object list with stage, character
 * and camera, while the scene itself keeps references that may expire. Each Update scales the
 * time, handles input if the scene is on top, updates the objects, then the camera, and finally
 * drops objects marked for removal. Walking goes through the collision walker when a mesh was
 * loaded. Leaving the scene or reaching its exit circle brings the script process to the top and
 * stores a result.
 */
#include "field/effect_test_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/script/game_variables.h"
#include "field/camera_object.h"
#include "field/field_extend.h"
#include "field/field_map.h"
#include "field/object_timeline.h"
#include "field/stage_object.h"
#include "graphics/d3d_app.h"
#include "graphics/di_application.h"
#include "graphics/draw_device.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "olib/file_ids.h"
#include "olib/log.h"

namespace mirabek {

namespace effect_test_scene_local {

namespace d3d = platform::d3d;

// Scan codes the scene reads.
constexpr uint32_t kEscape = 0x01, kTab = 0x0F, kEnter = 0x1C, kBackspace = 0x0E, kSpace = 0x39;
constexpr uint32_t kLeftShift = 0x2A, kRightShift = 0x36, kLeftControl = 0x1D, kRightControl = 0x9D;
constexpr uint32_t kKeyZ = 0x2C, kKeyC = 0x2E;
constexpr uint32_t kUp = 0xC8, kDown = 0xD0, kLeft = 0xCB, kRight = 0xCD;
constexpr uint32_t kPageUp = 0xC9, kPageDown = 0xD1, kHome = 0xC7, kEnd = 0xCF;
constexpr uint32_t kPad1 = 0x4F, kPad2 = 0x50, kPad3 = 0x51, kPad4 = 0x4B, kPad5 = 0x4C, kPad6 = 0x4D,
                   kPad7 = 0x47, kPad8 = 0x48, kPad9 = 0x49, kPadEnter = 0x9C;
// Keys 1 .. 9, 0 (numbers 1 .. 10).
constexpr uint32_t kDigitKeys[10] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B};
constexpr uint32_t kIdleKeys[] = {kUp,   kDown,     kLeft,   kRight, kEnter, kEscape, kBackspace, kSpace,
                                  kTab,  kPageDown, kPageUp, kHome,  kEnd,   kPad1,   kPad2,      kPad3,
                                  kPad4, kPad5,     kPad6,   kPad7,  kPad8,  kPad9,   kPadEnter};
// Pad buttons counted from 0: the second and third.
constexpr uint32_t kPadExit = 1, kPadFast = 2;
constexpr uint32_t kMouseLeft = 0, kMouseRight = 1;
// Stick values up to this size count as rest, both for walking and for the idle test.
constexpr int32_t kStickDead = 499;
// Limits one update even when the scene is hurried, so a slow frame cannot turn into one long
// jump.
constexpr double kLongestFrame = 1.0 / 12.0;
constexpr double kWalkSpeed = 24.0;  // world units a second
constexpr double kSettleStep = 1.0 / 30.0;
// With kSettleStep this lets the new scene run for one second before Setup judges it.
constexpr int kSettleUpdates = 30;

const DIApplicationState& Input() {
    // An empty state stands in when there is no input device, so callers need no null test and
    // simply see nothing pressed.
    static const DIApplicationState none{};
    const DIApplicationState* state =
        DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    return state ? *state : none;
}

bool ShiftHeld(const DIApplicationState& in) {
    return in.key_down(kLeftShift) || in.key_down(kRightShift);
}
bool ControlHeld(const DIApplicationState& in) {
    return in.key_down(kLeftControl) || in.key_down(kRightControl);
}

int32_t CursorKind() {
    const effect_test_host_t& host = EffectTestHost();
    return host.cursor_kind ? host.cursor_kind() : 1;
}

bool IsZero(const Vector3& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Flat, unit, and turned about the vertical axis against the camera's heading.
Vector3 TurnToCamera(Vector3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector has no direction and comes back as zero, which callers read as "do not move".
    // The negated test catches a length that is no number as well.
    if (!(length > 0.0f)) return Vector3{};
    v = v * (1.0f / length);
    float heading = 0;
    // Taken from the x and z parts of the camera's right axis in the view matrix. If that axis is
    // (0, 0, 1), the heading is 90 degrees and an input of (1, 0, 0) turns into (0, 0, 1), the
    // camera's right.
    if (g_d3d_app) heading = std::atan2(g_d3d_app->view.m[2][0], g_d3d_app->view.m[0][0]);
    d3d::Matrix turn;
    d3d::MatrixRotationY(&turn, -heading);
    Vector3 out;
    d3d::Vec3TransformNormal(&out, v, turn);
    out.y = 0;
    return out;
}

// The motion's name formatted with a view (a name without "%d" stays as it is).
std::string FormatMotion(const char* name, int32_t view) {
    char out[64];
    std::snprintf(out, sizeof out, "%.40s", name);
    // The name is cut at the first mark and its parts are passed as text, so it is never used as a
    // format itself. "ATTACK0_%d" with view 1 gives "ATTACK0_1". The lengths are limited to suit
    // the buffer, and snprintf cuts whatever is still too long.
    if (const char* mark = std::strstr(name, "%d")) {
        const std::string head(name, static_cast<size_t>(mark - name));
        std::snprintf(out, sizeof out, "%.40s%d%.16s", head.c_str(), view, mark + 2);
    }
    return out;
}

}  // namespace effect_test_scene_local

effect_test_host_t& EffectTestHost() {
    // Created on first use and shared by all callers, who set its hooks through the reference.
    // Each hook may be empty and is tested before it is called.
    static effect_test_host_t host;
    return host;
}

effect_test_globals_t& EffectTestGlobals() {
    // Held outside the scene, so the chosen motion and the switch outlive any one scene.
    static effect_test_globals_t globals;
    return globals;
}

// Indexed by `special_motion - 1`, so its order is that of the digit keys: 1 gives ATTACK0, 0
// gives BASIC as the tenth. Its size has to match kDigitKeys and the range check in HandleInput.
const std::array<const char*, 10>& SpecialMotionTable() {
    static const std::array<const char*, 10> table = {"ATTACK0_%d", "ATTACK10_%d", "CAST0_%d", "CAST1_%d",
                                                      "DAMAGE_%d",  "DEFENSE_%d",  "JUMP0_%d", "JUMP1_%d",
                                                      "FAINT_%d",   "BASIC_%d"};
    return table;
}

// ---- input helpers --------------------------------------------------------------------------------

bool IsMouseIdle() {
    const DIApplicationState& in = effect_test_scene_local::Input();
    // Mere movement leaves the mouse idle; only the wheel and the buttons count. A missing mouse
    // is idle.
    if (!(in.devices & kInputMouse)) return true;
    if (in.mouse.wheel != 0) return false;
    for (uint32_t b = 0; b < 8; ++b)
        if (in.mouse_down(b)) return false;
    return true;
}

bool MouseMovedBothAxes() {
    const DIApplicationState& in = effect_test_scene_local::Input();
    // A purely horizontal or vertical movement, such as dx = 5 and dy = 0, does not count.
    return in.mouse.dx != 0 && in.mouse.dy != 0;
}

bool ReadMoveKeys(int32_t* x, int32_t* y) {
    namespace l = effect_test_scene_local;
    const DIApplicationState& in = l::Input();
    int32_t px = in.pad.stick_x, py = in.pad.stick_y;
    // The stick is dropped only when both axes are at rest, so a small sideways part survives
    // while the other axis is pushed.
    if (std::abs(px) <= l::kStickDead && std::abs(py) <= l::kStickDead) px = py = 0;
    struct key_move_t {
        uint32_t key;
        int32_t dx, dy;
    };
    static constexpr key_move_t kMoves[] = {
        {l::kDown, 0, 1000},     {l::kPad2, 0, 1000},     {l::kPad5, 0, 1000},    {l::kUp, 0, -1000},
        {l::kPad8, 0, -1000},    {l::kRight, 1000, 0},    {l::kPad6, 1000, 0},    {l::kLeft, -1000, 0},
        {l::kPad4, -1000, 0},    {l::kPad9, 1000, -1000}, {l::kPad3, 1000, 1000}, {l::kPad1, -1000, 1000},
        {l::kPad7, -1000, -1000}};
    // Keys add to the stick and to each other: opposite keys cancel out, and Up together with pad
    // 8 gives -2000. The size does no harm, as the direction is later brought to unit length.
    // Positive y points down the screen.
    for (const key_move_t& move : kMoves)
        if (in.key_down(move.key)) {
            px += move.dx;
            py += move.dy;
        }
    if (x) *x = px;
    if (y) *y = py;
    return px != 0 || py != 0;
}

// Turns screen movement into a ground direction. The result is false when there is nothing to
// walk, yet `out` is written whenever x or y was not zero.
bool KeyGroundDirection(int32_t x, int32_t y, Vector3* out) {
    if (x == 0 && y == 0) return false;
    const double elevation = FieldObjectEnvironment().camera.pitch;
    // Screen y is weighted by the camera's pitch and reversed, so that up leads away from the
    // camera. With tan(pitch) = 0.5, y = -1000 becomes z = 500. At pitch 0, up and down alone give
    // no direction.
    const Vector3 v{static_cast<float>(x), 0.0f, static_cast<float>(-std::trunc(std::tan(elevation) * y))};
    const Vector3 turned = effect_test_scene_local::TurnToCamera(v);
    if (out) *out = turned;
    return !effect_test_scene_local::IsZero(turned);
}

Vector3 CursorGroundDirection(const Vector3& point) {
    namespace l = effect_test_scene_local;
    int32_t cx = 0, cy = 0;
    quenlow::field::ClientCursor(&cx, &cy, nullptr);
    int32_t client_w = 0, client_h = 0;
    quenlow::graphic::draw_device_i* screen = quenlow::graphic::draw_device;
    const effect_test_host_t& host = EffectTestHost();
    if (screen && host.client_size && host.client_size(&client_w, &client_h) && client_w > 0 &&
        client_h > 0) {
        // The cursor is in window pixels, the projection in screen pixels. At 400 in a window 800
        // wide and a screen of 1600, cx becomes 800. The product is formed in 64 bits before
        // dividing, which avoids overflow and keeps precision.
        cx = static_cast<int32_t>(static_cast<int64_t>(cx) * screen->screen_width() / client_w);
        cy = static_cast<int32_t>(static_cast<int64_t>(cy) * screen->screen_height() / client_h);
    }
    if (!g_d3d_app) return Vector3{};
    Vector3 projected;
    const l::d3d::Matrix identity = l::d3d::Matrix::Identity();
    l::d3d::Vec3Project(&projected, point, &g_d3d_app->viewport, &g_d3d_app->projection, &g_d3d_app->view,
                        &identity);
    // The direction on the screen from the projected point to the cursor. The vertical difference
    // is reversed because screen y grows downwards, so a cursor above the point leads away from
    // the camera.
    return l::TurnToCamera(
        Vector3{static_cast<float>(cx) - projected.x, 0.0f, projected.y - static_cast<float>(cy)});
}

// ---- the process beneath ------------------------------------------------------------------------

void DrawProcessBeneath(CProcess& self) {
    const std::vector<CProcess*> stack = ProcessStack();
    CProcess *script = nullptr, *first_other = nullptr, *after_script = nullptr;
    for (CProcess* process : stack) {
        // Hidden processes, the caller and the system menu are passed over, so they do not count
        // as the process after the script either.
        if (!process || !process->visible || process == &self || process->name == "SystemMenu") continue;
        if (!script && process->name == "Script") {
            script = process;
        } else if (!script) {
            if (!first_other) first_other = process;
        } else {
            after_script = process;
            break;
        }
    }
    const uint8_t visible = self.visible;
    // Hidden while the others draw: if one of them also looks for the process beneath it, it
    // passes over this one. The old value is put back afterwards.
    self.visible = 0;
    // The process that follows the script in the stack is drawn first and the script over it. A
    // process met before the script is used only when there is no script.
    if (after_script) {
        after_script->Draw();
        script->Draw();
    } else if (script) {
        script->Draw();
    } else if (first_other) {
        first_other->Draw();
    }
    self.visible = visible;
}

// ---- the scene --------------------------------------------------------------------------------------

CEffTest::CEffTest() : CGameMain("EffTest") {}

CEffTest::~CEffTest() {
    // The object and timeline lists are shared, so this drops everything in them, including
    // objects the scene did not create. The scene owns its reference to the mesh and gives it back
    // last.
    FieldObjectList().clear();
    ObjectTimelines().clear();
    if (EffectTestHost().destroy_effects) EffectTestHost().destroy_effects();
    if (collision) collision->Release();
    collision = nullptr;
}

// Every part is attempted even if an earlier one failed, and the result is judged at the end. A
// missing collision mesh or camera does not make it fail.
bool CEffTest::Setup(const char* field_name, const char* character_name) {
    namespace l = effect_test_scene_local;
    namespace field = quenlow::field;
    const std::string field_text = field_name ? field_name : "";
    const std::string character_text = character_name ? character_name : "";

    // The stage; the list holds it once it has loaded.
    {
        auto new_stage = std::make_shared<CEffFieldObj>();
        new_stage->id = kStageId;
        // The name is checked before it becomes part of a path; the same is done below for the
        // mesh and the character.
        if (field::IsSafeDataName(field_text, "EffTest field")) {
            LoadFieldEnvironment(field_text.c_str());
            if (new_stage->Load(field_text.c_str())) FieldObjectList().push_back(new_stage);
        }
        // Only the object list keeps the stage alive. If loading failed, this reference expires at
        // the end of the block, and that is how the check at the end notices it.
        stage = new_stage;
    }

    // The collision mesh beside it.
    if (!field_text.empty() && field::IsSafeDataName(field_text, "EffTest collision")) {
        const std::string path = GetDataPathA(g_data_file_table, 21, (field_text + "wayB").c_str());
        field::Collision* loaded = nullptr;
        // A field without one logs its loading error and the character walks freely.
        if (platform::d3d::Succeeded(field::Collision_Load(&loaded, path.c_str())) && loaded) {
            collision = loaded;
            walker = field::GroundWalker{};
            walker.radius = 0.1f;
            walker.height = 4.0f;
            // Places the walker on the mesh near the origin. The character is then put at the
            // walker's position, so both start out together.
            field::PlaceOnCollision(collision, &walker, Vector3{0, 0, 0});
        }
    }

    // The character: a sprite when the sprite folder has it, else a mesh.
    ObjectRef actor;
    if (!character_text.empty() && field::IsSafeDataName(character_text, "EffTest character")) {
        DataFindRecordA found;
        sprite_character =
            FileExistsA(GetDataPathA(g_data_file_table, 6, character_text.c_str()), &found, nullptr) != 0;
        actor = CreateFieldObject(sprite_character ? object_kind::kSprite : object_kind::kModel,
                                  character_text.c_str());
    }
    if (actor) {
        actor->id = kCharacterId;
        ObjectDescription description = actor->description();
        // Sprites are drawn from four directions and their motion names carry a view number; a
        // mesh needs neither. `sprite_character` makes the same choice wherever a motion is named.
        description.direction_count = sprite_character ? 4 : 0;
        description.body_radius = sprite_character ? 2.0f : 1.0f;
        description.body_height = 8.0f;
        actor->ApplyDescription(description);
        actor->SetPosition(collision ? walker.position : Vector3{0, 0, 0});
        actor->SetScale(1, 1, 1);
        actor->SetFacing(sprite_character ? 4 : 2);
        character = actor;
        PlayStand();
    }

    // The camera follows the character.
    std::shared_ptr<CCameraObj> view = CreateCameraObject();
    view->id = kCameraId;
    view->SetTarget(kCharacterId);
    camera = view;

    // Runs before the check below, so a stage that marks itself for removal in this time has left
    // the list and counts as missing.
    for (int i = 0; i < l::kSettleUpdates; ++i) Update(l::kSettleStep);

    const bool stage_alive = !stage.expired(), character_alive = !character.expired();
    if (stage_alive && character_alive) return true;
    // Logs the id of each part that exists and 0 for one that is missing.
    WriteLogLine("error: is not 3d-data. %d %d", character_alive ? kCharacterId : 0,
                 stage_alive ? kStageId : 0);
    return false;
}

// Does nothing once the character is gone, so callers need not test for it.
void CEffTest::PlayStand() {
    if (const ObjectRef actor = character.lock())
        actor->PlayMotion(sprite_character ? "STAND_%d" : "STAND", true, 0);
}

// Gives control to the script and leaves the reason in its variable. Since the scene is then no
// longer on top, Update notices the change and resets its input state.
void CEffTest::HandBack(int32_t result) {
    BringProcessToTop(FindProcessByName("Script"));
    SetNamedVar("Result", result);
}

bool CEffTest::InExit(const Vector3& at) const {
    const float dx = at.x - exit_x, dz = at.z - exit_z;
    // Compares squares in plan, with the border inside and the height ignored. For an exit at (10,
    // 5) with radius 2, the point (11, 6) gives 1 + 1 = 2, at most 4, so it is inside. A radius of
    // 0 means there is no exit.
    return exit_radius > 0 && dx * dx + dz * dz <= exit_radius * exit_radius;
}

void CEffTest::Update(double step) {
    namespace l = effect_test_scene_local;
    // Remembered before input is handled, so that the comparison further down can tell whether the
    // scene lost the top during this update.
    const bool top = IsTopProcess(name);
    const DIApplicationState& in = l::Input();
    double t = (l::ControlHeld(in) || in.pad_down(l::kPadFast)) ? step * 4 : step;
    // Applied after the factor of 4: a step of 1/30 would become 0.133 and is cut to 0.083.
    t = std::min(t, l::kLongestFrame);
    if (top) HandleInput(t);

    const ObjectRef actor = character.lock();
    // A copy, because an update may add to or remove from the shared list, which would upset the
    // loop. It also keeps each object alive until the loop is done.
    const std::vector<ObjectRef> objects = FieldObjectList();
    for (const ObjectRef& object : objects) {
        // Cameras are left out here and handled after all other objects, so that they see the
        // character's new position.
        if (!object || object->description().kind == object_kind::kCamera) continue;
        object->Update(object == actor ? t * speed_factor : t);
    }

    // The camera follows its target.
    const std::shared_ptr<CCameraObj> view = camera.lock();
    const ObjectRef followed = view ? FindObjectById(view->GetTarget()) : actor;
    // A camera with a timeline moves by itself and only gets its look-at height. Otherwise the
    // field camera is aimed at the character and the view takes over its values. A camera that
    // follows another object without a timeline is left as it is.
    if (view && FindTimeline(view.get())) {
        view->SetLookAtOffset(0, kLookHeight, 0);
        view->Update(t);
    } else if (actor && followed == actor) {
        const Vector3 p = actor->GetPosition();
        FieldObjectEnvironment().camera.at = Vector3{p.x, p.y + kLookHeight, p.z};
        if (view) view->TakeFieldCamera();
    }

    // Stops at exactly 0, which HandleInput relies on when it compares the lock with 0.
    motion_lock = std::max(0.0, motion_lock - t);
    if (top && !IsTopProcess(name)) {
        exit_click = {-1, -1};
        // Keys and buttons still held from leaving must be let go before the scene reacts again;
        // otherwise one press could act twice.
        wait_for_idle = true;
    }
    std::vector<ObjectRef>& list = FieldObjectList();
    // Removal waits until all updates are done. Empty entries stay in the list, as the test needs
    // an object to look at.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const ObjectRef& o) { return o && (o->flags & object_flag::kRemove); }),
               list.end());
}

void CEffTest::HandleInput(double t) {
    namespace l = effect_test_scene_local;
    quenlow::app::shell_services_i* shell = quenlow::app::shell_services;
    const DIApplicationState& in = l::Input();
    effect_test_globals_t& globals = EffectTestGlobals();

    // 1-2. The cursor's look and whether the user is idle.
    const int32_t kind = l::CursorKind();
    const bool mouse_idle = IsMouseIdle();
    // Together with the later test of `kind`, a hidden cursor (0) stays hidden, kind 2 stays while
    // the mouse is in use, and everything else becomes 1. Walking or moving the camera by keys
    // sets it to 0 afterwards.
    int32_t show = (kind != 0 && mouse_idle) ? 1 : kind;
    bool now_idle = mouse_idle;
    if (in.devices & kInputKeyboard)
        for (uint32_t key : l::kIdleKeys) now_idle = now_idle && !in.key_down(key);
    if (in.devices & kInputPad) {
        if (std::abs(in.pad.stick_x) > l::kStickDead || std::abs(in.pad.stick_y) > l::kStickDead)
            now_idle = false;
        const uint32_t buttons = std::min<uint32_t>(in.pad_buttons, 128);
        for (uint32_t b = 0; b < buttons; ++b) now_idle = now_idle && !in.pad_down(b);
    }
    idle = now_idle;
    if (wait_for_idle) {
        // Returns before anything else is done, so motions and the cursor also stay as they are
        // while waiting.
        if (!idle) return;
        wait_for_idle = false;
    }
    const bool shift = l::ShiftHeld(in), ctrl = l::ControlHeld(in);
    const ObjectRef actor = character.lock();

    // 4. Leaving: a still right click, Esc or pad button 2.
    int32_t cx = 0, cy = 0;
    quenlow::field::ClientCursor(&cx, &cy, nullptr);
    const bool escape = in.key_triggered(l::kEscape), pad_exit = in.pad_triggered(l::kPadExit);
    // Remembers where the press began. Esc and the pad button set it in the same frame, so for
    // them the distance below is always 0.
    if (in.mouse_triggered(l::kMouseRight) || escape || pad_exit) exit_click = {cx, cy};
    // The high bit of a button byte means held, so this is true in the one frame after the button
    // goes up.
    const bool right_released =
        !in.mouse_down(l::kMouseRight) && (in.previous_mouse.buttons[l::kMouseRight] & 0x80) != 0;
    if (right_released || escape || pad_exit) {
        // A right drag turns the camera and must not leave the scene. Pressed at (100, 80) and
        // released at (101, 79) it leaves, at (110, 80) it does not. A held left button prevents
        // leaving too, but the frame still ends here with the standing motion.
        if (!in.mouse_down(l::kMouseLeft) && std::abs(cx - exit_click[0]) <= 2 &&
            std::abs(cy - exit_click[1]) <= 2) {
            HandBack(kResultLeft);
            if (shell) shell->PlaySoundEffect("se001", 1.0f);
        }
        PlayStand();
        return;
    }
    if (kind != 0 && kind != 2) show = 1;

    // 6. Where to walk and where to face.
    Vector3 move, face;
    const Vector3 at = actor ? actor->GetPosition() : Vector3{};
    if (!shift) {
        const bool left = in.mouse_down(l::kMouseLeft), right = in.mouse_down(l::kMouseRight);
        // Once the right button has been down, the left one does not walk until both are up. This
        // keeps a two-button drag from sending the character off when the right button is released
        // first.
        if (right) right_latch = true;
        if (!left && !right) right_latch = false;
        if (left && !right_latch) {
            move = face = CursorGroundDirection(at);
        } else if (!left) {
            int32_t x = 0, y = 0;
            Vector3 direction;
            if (ReadMoveKeys(&x, &y) && KeyGroundDirection(x, y, &direction)) {
                move = face = direction;
                show = 0;
            } else if (show != 0 && MouseMovedBothAxes()) {
                face = CursorGroundDirection(at);
            }
        }
    }
    // 7. The camera, unless Ctrl hurries the scene.
    if (!ctrl) {
        // Both controls are called before their results are combined, so that each gets its
        // update. A camera movement cancels walking for this frame but leaves `face` alone.
        const bool by_mouse = MouseCameraControl(drag, t);
        const bool by_keys = KeyboardCameraControl(t, shift, shift);
        if (by_mouse || by_keys) move = Vector3{};
        if (by_keys) show = 0;
    }
    // 8. Shift and a digit choose a special motion; Z makes it loop.
    if (shift) {
        bool chosen = false;
        for (int i = 0; i < 10; ++i)
            if (in.key_triggered(l::kDigitKeys[i])) {
                globals.special_motion = i + 1;
                chosen = true;
            }
        // Changed only when a digit is chosen, so releasing Z later does not stop a loop. If
        // several digits go down at once, the highest position wins.
        if (chosen) globals.special_loop = in.key_down(l::kKeyZ);
    }
    const bool moving = !l::IsZero(move);
    // Walking ends a looping motion. One that plays once is left alone, as it clears its own
    // number when it starts.
    if (moving && globals.special_loop) globals.special_motion = 0;

    bool reached_exit = false;
    // While a motion that plays once is running, the character neither walks nor turns.
    if (actor && motion_lock == 0) {
        if (moving) {
            // Taken before the move, so the exit fires on entering the circle and not while
            // standing or starting inside it.
            const bool was_out = !InExit(actor->GetPosition());
            // `move` has unit length, so this is the distance for the frame: with factor 1 and t =
            // 1/60 it is 24 / 60 = 0.4 units.
            const Vector3 d = move * static_cast<float>(speed_factor * l::kWalkSpeed * t);
            if (!collision || in.key_down(l::kKeyC)) {
                actor->SetPosition(actor->GetPosition() + d);
                // The walker was left behind by the free move. It is placed anew at the character
                // before the next move on the mesh, or the character would jump back.
                if (collision) place_walker = true;
            } else {
                if (place_walker) {
                    quenlow::field::PlaceOnCollision(collision, &walker, actor->GetPosition());
                    place_walker = false;
                }
                quenlow::field::MoveOnCollision(collision, &walker, d);
                // The walker decides the position whether or not the move kept a face, so the two
                // stay equal.
                actor->SetPosition(walker.position);
            }
            reached_exit = was_out && InExit(actor->GetPosition());
        }
        // x comes before z because yaw 0 looks along +z; a direction of (1, 0, 0) gives 90
        // degrees.
        if (!l::IsZero(face)) actor->SetYaw(std::atan2(face.x, face.z));
    }
    if (reached_exit) {
        HandBack(kResultExit);
        PlayStand();
        return;
    }
    if (actor && motion_lock == 0) {
        const char* motion = nullptr;
        bool loop = true;
        const int32_t special = globals.special_motion;
        // Anything outside 1 to 10 means no special motion and falls through to running or
        // standing.
        if (special >= 1 && special <= 10) {
            motion = SpecialMotionTable()[static_cast<size_t>(special - 1)];
            loop = globals.special_loop;
        } else if (moving) {
            motion = sprite_character ? "RUN_%d" : "RUN";
        } else {
            motion = sprite_character ? "STAND_%d" : "STAND";
        }
        actor->PlayMotion(motion, loop, 0);
        if (special >= 1 && special <= 10 && !loop) {
            // Blocks movement for the length of the motion, measured on view 1. The number is
            // cleared so that it plays once; the lock keeps the standing motion from replacing it
            // next frame.
            motion_lock = actor->GetMotionLength(l::FormatMotion(motion, 1).c_str());
            globals.special_motion = 0;
        }
    }
    if (shell) shell->SetCursorKind(show);

    // 13. The developer's switch word.
    if (quenlow::app::TypedKeysEndWith(kSwitchWord) && shell) {
        // Cleared so that the same typed word does not toggle the switch again in the next frame.
        shell->ClearTypedKeys();
        globals.test_switch = !globals.test_switch;
        shell->PlaySoundEffect(globals.test_switch ? "se001" : "se002", 1.0f);
    }
}

void CEffTest::Draw() {
    if (!g_d3d_app) return;
    platform::d3d::Device* device = D3DDevice();
    if (!device) return;
    D3D_SetRenderTarget(nullptr);
    // Cleared to opaque black even when the stage is gone, so no older picture remains on the
    // screen.
    device->Clear(0, nullptr, platform::d3d::kClearTarget | platform::d3d::kClearZBuffer, 0xFF000000u, 1.0f,
                  0);
    if (const std::shared_ptr<CFieldObj> field = stage.lock()) {
        const platform::d3d::Rect screen{0, 0, static_cast<int32_t>(g_d3d_app->present.back_buffer_width),
                                         static_cast<int32_t>(g_d3d_app->present.back_buffer_height)};
        field->Draw(&screen, nullptr);
    }
}

int32_t CEffTest::OnMessage(window_handle_t, uint32_t message, uintptr_t, intptr_t) {
    constexpr uint32_t kMouseMove = 0x200;
    quenlow::app::shell_services_i* shell = quenlow::app::shell_services;
    // Walking by keys hides the cursor; the first mouse movement brings it back. This applies only
    // while the scene is on top.
    if (message == kMouseMove && shell && IsTopProcess(name) && effect_test_scene_local::CursorKind() == 0)
        shell->SetCursorKind(1);
    return 1;
}

bool CEffTest::AddFieldModel(const char* mesh_name, const Vector3& position, const Vector3& scale,
                             float pitch, float yaw, float roll) {
    namespace d3d = platform::d3d;
    const std::shared_ptr<CFieldObj> field = stage.lock();
    if (!field || !mesh_name) return false;
    d3d::Matrix scaling, rotation, translation;
    d3d::MatrixScaling(&scaling, scale.x, scale.y, scale.z);
    // The matrix function takes yaw first, unlike this method's own parameters, which begin with
    // pitch.
    d3d::MatrixRotationYawPitchRoll(&rotation, yaw, pitch, roll);
    d3d::MatrixTranslation(&translation, position.x, position.y, position.z);
    // With row vectors the leftmost matrix acts first: scale, then rotate about the model's own
    // origin, then move into place. False when there is no stage, no name or no model was added.
    return !field->AddModel(mesh_name, scaling * rotation * translation).expired();
}

// ---- the scripts' side ------------------------------------------------------------------------------

std::unique_ptr<CEffTestProc>& EffectTestInstance() {
    // The single owner of the process. It is empty before creation and after release, so each
    // function below tests for it.
    static std::unique_ptr<CEffTestProc> instance;
    return instance;
}

void EffectTestRelease() {
    EffectTestInstance().reset();
}

void EffectTestSetEnable(bool on) {
    // Both flags change together, so a disabled scene is neither updated nor drawn by code that
    // heeds them.
    if (CEffTestProc* process = EffectTestInstance().get()) process->active = process->visible = on ? 1 : 0;
}

bool EffectTestBegin() {
    CEffTestProc* process = EffectTestInstance().get();
    // The scene may be missing although the process exists. Nothing is started in that case.
    if (!process || !process->scene) return false;
    process->scene->Begin();
    process->active = process->visible = 1;
    BringProcessToTop(process);
    return true;
}

void EffectTestDrawOnce() {
    if (CEffTestProc* process = EffectTestInstance().get()) {
        // A step of 0 lets the scene refresh without time passing, so the picture drawn next is up
        // to date.
        process->Update(0.0);
        process->Draw();
    }
}

bool EffectTestSetExit(float x, float z, float radius) {
    CEffTestProc* process = EffectTestInstance().get();
    if (!process || !process->scene) return false;
    process->scene->exit_x = x;
    process->scene->exit_z = z;
    // A negative radius, or one that is no number, becomes 0 and switches the exit off.
    process->scene->exit_radius = radius > 0 ? radius : 0;
    return true;
}

bool EffectTestAddObject(const char* mesh_name, const float values[9]) {
    CEffTestProc* process = EffectTestInstance().get();
    if (!process || !process->scene || !values) return false;
    // The order of the values is position 0 to 2, scale 3 to 5, then pitch, yaw and roll. The
    // parameter is really a pointer, so the caller has to provide all nine.
    return process->scene->AddFieldModel(mesh_name, Vector3{values[0], values[1], values[2]},
                                         Vector3{values[3], values[4], values[5]}, values[6], values[7],
                                         values[8]);
}

}  // namespace mirabek
