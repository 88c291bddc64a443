// The title process: its update, drawing and window messages over the title state.
#include "system/title/title_process.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/scene_link.h"
#include "engine/script/game_variables.h"
#include "graphics/d3d_app.h"
#include "graphics/settings.h"
#include "graphics/shell_services.h"
#include "olib/log.h"
#include "olib/trace.h"
#include "platform/d3d/device.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/process/script_process.h"
#include "scenario/script_api/title_services.h"
#include "scenario/windows/script_window.h"
#include "system/game_save.h"
#include "system/title/title_extras.h"
#include "system/title/title_state.h"

namespace quenlow::system::title {

namespace title_process_local {

namespace d3d = platform::d3d;
namespace rs = d3d::rs;
namespace tss = d3d::tss;

constexpr uint32_t kWmUser = 0x400;
// The Applications key is turned into Escape in OnWindowMessage before the cursor sees it.
constexpr uint32_t kVkApps = 0x5D;
// DrawTitleState walks layers 0 to 15. The effects come after layer 7 and before layer 8, so items
// on layer 8 and above cover them.
constexpr int32_t kLayers = 16;
constexpr int32_t kEffectLayerBefore = 8;
constexpr int32_t kTitleEffectCategory = 5;
constexpr uint32_t kTitleEffectMask = 0x80000000u;
constexpr int32_t kCursorArrow = 1, kCursorHand = 2;

// The owner of the one process. Resetting it runs the destructor, which also takes away the
// balloon, the scene menu and the state.
std::unique_ptr<CTitleProcess>& OwnedProcess() {
    static std::unique_ptr<CTitleProcess> process;
    return process;
}

// The owner of the one state. g_title_state is a plain pointer to the same object, so the two are
// set and cleared together.
std::unique_ptr<CTitleState>& OwnedState() {
    static std::unique_ptr<CTitleState> state;
    return state;
}

// Set by the process's draw; an update that drew does not draw again.
bool g_title_drew = false;

void ForgetState() {
    OwnedState().reset();
    g_title_state = nullptr;
}

// A name that came from the layout file: a script of the script folder only.
bool RunnableScriptName(const std::string& name) {
    // Refuses an empty name and any name with a folder, a drive or two dots in a row: "title"
    // passes, while "sub/title", "c:title" and "a..b" do not.
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

void CallTitleScript(const std::string& script, const std::string& label) {
    if (!RunnableScriptName(script)) {
        WriteLogLine("Title: refused script name \"%s\"", script.c_str());
        return;
    }
    // A missing script or label is not reported: the title goes on.
    scenario::AdvCallScript(script.c_str(), label.c_str());
}

// The point is set to 0, 0 before the read, because OnWindowMessage and ExecTitle use it without
// looking at the result.
bool PointerNow(int32_t* x, int32_t* y) {
    *x = *y = 0;
    return ReadTitlePointer(x, y);
}

// The pointer put where it is, with the mouse move that a system sends for it: the
// item under the pointer is lit before the first key, so a title shown again (after
// a way back, the credits or a closed screen) shows where the keys go from.
void PointerStaysWhereItIs() {
    int32_t x = 0, y = 0;
    // Moves the pointer only after a successful read; otherwise it would be sent to the 0, 0 that
    // PointerNow starts from.
    if (PointerNow(&x, &y)) MoveTitlePointer(x, y);
}

// An unchanged item returns early, so small moves inside it neither restart the pulse nor drop its
// balloon. On a change the clock goes to 0, where the pulse is at its full 255, and the old item's
// balloon goes.
void SetNewHover(CTitleState& state, int32_t hovered) {
    if (state.hovered == hovered) return;
    state.hovered = hovered;
    state.clock = 0.0;
    ReleaseTitleBalloon();
}

// k is 0 for normal, 1 for hovered and 2 for decided; it is not range-checked here.
bool HasPicture(const CTitleItem& item, int32_t k) {
    return static_cast<bool>(item.pictures[static_cast<size_t>(k)]);
}

// Update calls this whether or not a title state exists, so effects keep moving while the title
// has no items.
void AdvanceEffects(double step) {
    EffectView::Refresh();
    effects::RunEffectLightStep();
    CEffect::UpdateAll(step);
}

// Destination factor one adds the effects to the picture, so they only brighten it. The blend is
// then set back to the usual alpha blend, since the layers from 8 up are drawn right after.
void DrawTitleEffects(d3d::Device* device) {
    device->SetRenderState(rs::kSrcBlend, d3d::blend::kSrcAlpha);
    device->SetRenderState(rs::kDestBlend, d3d::blend::kOne);
    CEffect::DrawPass(kTitleEffectCategory, kTitleEffectMask);
    device->SetRenderState(rs::kSrcBlend, d3d::blend::kSrcAlpha);
    device->SetRenderState(rs::kDestBlend, d3d::blend::kInvSrcAlpha);
}

void SetTitleStates(d3d::Device* device) {
    // At scale 1 a texture pixel falls on one window pixel and point sampling keeps it sharp; at
    // any other scale linear filtering smooths the stretched picture.
    const uint32_t filter =
        graphic::settings::screen_scale == 1.0f ? d3d::filter::kPoint : d3d::filter::kLinear;
    device->SetSamplerState(0, d3d::ss::kMinFilter, filter);
    device->SetSamplerState(0, d3d::ss::kMagFilter, filter);
    // Clamping stops linear filtering from mixing in pixels of the opposite texture edge along the
    // border of a picture.
    device->SetSamplerState(0, d3d::ss::kAddressU, d3d::address::kClamp);
    device->SetSamplerState(0, d3d::ss::kAddressV, d3d::address::kClamp);
    device->SetTextureStageState(0, tss::kColorOp, d3d::top::kModulate);
    device->SetTextureStageState(0, tss::kColorArg1, d3d::ta::kTexture);
    device->SetTextureStageState(0, tss::kColorArg2, d3d::ta::kDiffuse);
    device->SetTextureStageState(0, tss::kAlphaOp, d3d::top::kModulate);
    device->SetTextureStageState(0, tss::kAlphaArg1, d3d::ta::kTexture);
    device->SetTextureStageState(0, tss::kAlphaArg2, d3d::ta::kDiffuse);
    device->SetRenderState(rs::kZEnable, 0);
    device->SetRenderState(rs::kZWriteEnable, 0);
    device->SetRenderState(rs::kFogEnable, 0);
    device->SetRenderState(rs::kLighting, 0);
    device->SetRenderState(rs::kCullMode, d3d::cull::kNone);
    device->SetRenderState(rs::kAlphaTestEnable, 0);
    device->SetRenderState(rs::kAlphaBlendEnable, 1);
    device->SetRenderState(rs::kSrcBlend, d3d::blend::kSrcAlpha);
    device->SetRenderState(rs::kDestBlend, d3d::blend::kInvSrcAlpha);
}

// The window messages of the title's mouse, read at the system pointer.
int32_t OnLeftUp(CTitleState& state, int32_t x, int32_t y) {
    // Only items with a left result count here, so the search looks through an inert item to an
    // active one below it. TitleHitTest, which sets pressed on the button's way down, stops at the
    // topmost item of either kind. With inert item 5 over active item 2, a click presses 5 but
    // finds 2, so nothing is decided and 2 is merely lit.
    int32_t found = -1;
    for (size_t i = state.items.size(); i-- > 0;) {
        const CTitleItem& item = *state.items[i];
        if (item.left_result != -1 && item.screen.contains(x, y)) {
            found = static_cast<int32_t>(i);
            break;
        }
    }
    if (found < 0) {
        // Cleared before the hover is worked out again: the press is over, and whatever lies under
        // the pointer may be lit, even an inert item.
        state.pressed = -1;
        SetNewHover(state, TitleHitTest(state, x, y));
        return 0;
    }
    // A decision needs press and release on the same item. The result goes into "Result" for a
    // waiting script, and chosen makes the next Update on top run the item's own label.
    if (found == state.pressed) {
        state.decided = state.hovered = state.chosen = found;
        state.pressed = -1;
        SetNamedVar("Result", state.items[static_cast<size_t>(found)]->left_result);
        PlayTitleSound("se001");
        return 0;
    }
    // Released over another active item than the pressed one: it is lit, but nothing is decided.
    state.hovered = found;
    state.pressed = -1;
    return 0;
}

int32_t OnRightDown(CTitleState& state, int32_t x, int32_t y) {
    // A second press without a release between is ignored. SwallowTitleButton sets the same byte
    // to make a button held over from a menu count as already down.
    if (state.right_button_down) return 0;
    state.right_button_down = 1;
    // Acts on the press, not the release, and takes the topmost item that has a right result.
    // Unlike a left click it leaves hovered and decided alone.
    for (size_t i = state.items.size(); i-- > 0;) {
        const CTitleItem& item = *state.items[i];
        if (item.right_result != -1 && item.screen.contains(x, y)) {
            state.chosen = static_cast<int32_t>(i);
            SetNamedVar("Result", item.right_result);
            PlayTitleSound("se002");
            break;
        }
    }
    return 0;
}

int32_t OnMouseMove(CTitleState& state, int32_t x, int32_t y) {
    // The index is checked against the list because items can be removed while hovered still holds
    // an older number.
    auto active_at = [&state](int32_t index) {
        return index >= 0 && static_cast<size_t>(index) < state.items.size() &&
               state.items[static_cast<size_t>(index)]->left_result != -1;
    };
    // Both values are taken before UpdateTitleHover changes hovered; the sound below depends on
    // comparing old and new.
    const bool was_active = active_at(state.hovered);
    const int32_t was_hovered = state.hovered;
    UpdateTitleHover(state, x, y);
    state.pointer_read = true;
    const bool now_active = active_at(state.hovered);
    if (app::shell_services) app::shell_services->SetCursorKind(now_active ? kCursorHand : kCursorArrow);
    // Sounds when an active item becomes lit, from nothing, from an inert item or from another
    // active one, but not while the pointer moves about inside it.
    if (now_active && (!was_active || was_hovered != state.hovered)) PlayTitleSound("se004");
    return 0;
}

}  // namespace title_process_local

// ---- the process ---------------------------------------------------------------------------

CTitleProcess::CTitleProcess() : CProcess("Title") {}

CTitleProcess::~CTitleProcess() {
    ReleaseTitleBalloon();
    ExtrasMenu().Close();
    title_process_local::ForgetState();
}

// Works in a fixed order: typed keys, input and clocks, effects, an exit request, the pointer
// after being covered, a chosen item or scene, the trace, and last the loss of the top place. The
// state pointer is read once at the start and may be null, in which case the effects and the last
// step still run.
int32_t CTitleProcess::Update(double step) {
    using namespace title_process_local;
    // Draw sets this flag again, which tells the last step of this update whether a picture has
    // already been made.
    g_title_drew = false;
    CTitleState* state = g_title_state;
    if (app::TypedKeysEndWith(kTitleCodeWord)) {
        // The typed keys are cleared so that the same word does not match again at the next
        // update.
        if (app::shell_services) app::shell_services->ClearTypedKeys();
        std::vector<uint8_t>& flags = scenario::TitleTables().flags;
        std::fill(flags.begin(), flags.end(), static_cast<uint8_t>(0xFF));
    }
    if (state) {
        // Input comes before the clock and the tracks, so an item lit by this input starts its
        // pulse from 0 plus this step.
        TranslateTitleInput(*state, step);
        state->clock += step;
        state->AdvanceTracks(step);
    }
    AdvanceEffects(step);
    if (state && state->exit_request) {
        Draw();
        scenario::CaptureLayer(nullptr, nullptr, 1.0f, 0);
        // Ends this process: nothing of it may be touched after the reset.
        OwnedProcess().reset();
        return 1;
    }
    // Back on top after a screen it opened (the load screen, the settings): the pointer
    // counts where the player sees it, where that screen's glide left it, and its move
    // lights the item under it before the first key.
    const bool on_top = IsTopProcess("Title");
    if (state && on_top && covered_) {
        ForgetVirtualTitlePointer();
        PointerStaysWhereItIs();
    }
    covered_ = !on_top;
    bool called = false, drawn = false;
    if (state && IsTopProcess("Title")) {
        // chosen is set by a click or by the right button. An item without a label keeps it set
        // and runs nothing; its result is already in "Result".
        if (state->chosen != -1 && static_cast<size_t>(state->chosen) < state->items.size()) {
            const CTitleItem& item = *state->items[static_cast<size_t>(state->chosen)];
            if (!item.label.empty()) {
                // Copies, so that the call does not lean on the item staying in the list while the
                // script works. chosen is cleared first, so one choice runs its label once.
                const std::string script = item.script, label = item.label;
                state->last_chosen = state->chosen;
                state->chosen = -1;
                CallTitleScript(script, label);
                called = true;
            }
        }
        TitleExtrasMenu& menu = ExtrasMenu();
        if (menu.chosen != -1) {
            // The picked scene is passed on in "Result", and the menu is closed before the script
            // is called, since an open menu makes OnWindowMessage turn every message away.
            SetNamedVar("Result", menu.chosen);
            ReleaseTitleBalloon();
            menu.Close();
            CallTitleScript(kTitleScript, "_mecall");
            drawn = true;
        }
        // Both kinds of call are followed by a fresh picture of the title, but only an item's
        // script also gets it captured.
        if (called || drawn) {
            Draw();
            if (called) scenario::CaptureLayer(nullptr, nullptr, 1.0f, 0);
        }
    }
    if (state && TraceEnabled()) {
        // The lit item as a keyboard player sees it, for whoever drives the title from outside.
        static const CTitleState* traced_state = nullptr;
        static int32_t traced = -1;
        // Writes only when the lit item or the state itself changes, so the trace does not grow
        // with each update.
        if (state != traced_state || state->hovered != traced) {
            traced_state = state;
            traced = state->hovered;
            const bool known = traced >= 0 && static_cast<size_t>(traced) < state->items.size();
            WriteTraceLine("title item %d lit (%s)", static_cast<int>(traced),
                           known ? state->items[static_cast<size_t>(traced)]->label.c_str() : "none");
        }
        // Once a title has read where the pointer stands, the lit item above is the one
        // the first key goes from (until then an item under the pointer is not lit yet).
        if (state->pointer_read && !state->pointer_read_traced) {
            state->pointer_read_traced = true;
            WriteTraceLine("title has read the pointer");
        }
    }
    // Something other than the system menu now stands on top: the title leaves its last picture in
    // the captured layer and goes to sleep until ActivateTitleMouse wakes it. Under the system
    // menu it stays awake, and a title that already drew in this update does not do this before a
    // later one.
    if (!g_title_drew && !IsTopProcess("Title") && !IsTopProcess("SystemMenu")) {
        Draw();
        scenario::CaptureLayer(nullptr, nullptr, 1.0f, 0);
        active = 0;
        visible = 0;
    }
    return 1;
}

int32_t CTitleProcess::Draw() {
    DrawTitle();
    return 1;
}

// Returns 1 to let a message pass and 0 when it was used. While the scene is paused, the scene
// menu is open or no state exists, everything passes. The position comes from the pointer itself,
// not from the message's own parameters.
int32_t CTitleProcess::OnWindowMessage(window_handle_t, uint32_t msg, uintptr_t wparam, intptr_t) {
    using namespace title_process_local;
    const scenario::scene_hooks_t& hooks = scenario::SceneHooks();
    if (hooks.paused && hooks.paused()) return 1;
    if (ExtrasMenu().IsOpen()) return 1;
    CTitleState* state = g_title_state;
    if (!state) return 1;
    int32_t x = 0, y = 0;
    PointerNow(&x, &y);
    switch (msg) {
        case kTitleKeyDown: {
            if (state->wait_for_release) return 1;
            auto key = static_cast<uint32_t>(wparam);
            // While a script window is active, the up and down keys are left to it.
            if (scenario::ScriptWindow::Active() && (key == kVkUp || key == kVkDown)) return 1;
            if (key == kVkApps) key = kVkEscape;
            state->cursor.OnKey(x, y, key);
            return 1;
        }
        case kTitleMouseMove:
            return OnMouseMove(*state, x, y);
        case kTitleLeftDown: {
            if (state->wait_for_release) return 1;
            if (state->left_button_down) return 0;
            state->left_button_down = 1;
            // Any item can be pressed, also an inert one; OnLeftUp sorts out whether that counts.
            const int32_t hit = TitleHitTest(*state, x, y);
            if (hit >= 0) {
                state->hovered = state->pressed = hit;
            } else {
                state->pressed = -1;
            }
            return 0;
        }
        case kTitleLeftUp:
            // The byte is cleared even while input is held back; otherwise the button would seem
            // down for good and later presses would be ignored.
            state->left_button_down = 0;
            if (state->wait_for_release) return 1;
            return OnLeftUp(*state, x, y);
        case kTitleRightDown:
            if (state->wait_for_release) return 1;
            return OnRightDown(*state, x, y);
        case kTitleRightUp:
            state->right_button_down = 0;
            return 0;
        case kWmUser:
            if (TitleShell().context_menu) TitleShell().context_menu();
            return 0;
        default:
            return 1;
    }
}

// ---- the state -----------------------------------------------------------------------------

CTitleProcess* TitleProcess() {
    return title_process_local::OwnedProcess().get();
}

// The process destructor already drops the state, but a state can also exist before ExecTitle has
// made a process, so ForgetState is called as well.
void InitTitleState() {
    using namespace title_process_local;
    OwnedProcess().reset();
    ForgetState();
    // A new title starts from the pointer where the player sees it.
    ForgetVirtualTitlePointer();
    OwnedState() = std::make_unique<CTitleState>();
    g_title_state = OwnedState().get();
}

// Returns false and changes nothing when a process exists. InitTitleState comes first in the
// normal order: without a state the process is made, but no pointer is placed and no cursor
// started.
bool ExecTitle() {
    using namespace title_process_local;
    if (OwnedProcess()) return false;
    OwnedProcess() = std::make_unique<CTitleProcess>();
    if (g_title_state) {
        PointerStaysWhereItIs();
        int32_t x = 0, y = 0;
        PointerNow(&x, &y);
        g_title_state->cursor.StartFromFirst(x, y);
    }
    return true;
}

// Only leaves a request, as the process ends itself inside Update. Without a state there is
// nothing to ask.
void ExitTitle() {
    if (g_title_state) g_title_state->exit_request = 1;
}

void ReleaseTitle() {
    title_process_local::OwnedProcess().reset();
    ReleaseTitleBalloon();
    ExtrasMenu().Close();
    title_process_local::ForgetState();
}

void ActivateTitleMouse() {
    title_process_local::PointerStaysWhereItIs();
    // Keeps a button that is still held from what covered the title from pressing an item.
    if (g_title_state) g_title_state->wait_for_release = true;
    if (CTitleProcess* process = TitleProcess()) {
        // Undoes the sleep that Update enters when the title loses the top place.
        process->active = 1;
        process->visible = 1;
    }
}

void ResetTitleMouse() {
    if (CTitleState* s = g_title_state)
        s->hovered = s->pressed = s->decided = s->chosen = s->last_chosen = -1;
}

void RemoveFirstTitleItems(size_t count) {
    CTitleState* s = g_title_state;
    if (!s) return;
    // A count above the list's size clears the list instead of running past its end. The items
    // left move down: when 3 of 5 go, the former item 3 becomes item 0.
    count = std::min(count, s->items.size());
    s->items.erase(s->items.begin(), s->items.begin() + static_cast<std::ptrdiff_t>(count));
}

void DrawTitle() {
    // Set even without a state, so Update treats the picture as made either way.
    title_process_local::g_title_drew = true;
    if (g_title_state) DrawTitleState(*g_title_state);
    if (g_title_help_balloon) g_title_help_balloon->Draw();
}

void DrawTitleState(CTitleState& state) {
    using namespace title_process_local;
    d3d::Device* device = D3DDevice();
    if (!device) return;
    device->SetTransform(d3d::ts::kWorld, d3d::Matrix::Identity());
    SetTitleStates(device);
    const scenario::scene_screen_t& screen = scenario::scene_screen;
    if (screen.left != 0 || screen.top != 0) {
        // The clear comes before the smaller viewport is set, because a clear is limited to the
        // current viewport and the borders around the scene must turn black too.
        device->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000u, 1.0f, 0);
        d3d::Viewport viewport;
        // Negative values are raised to 0 first; converted directly, -8 would become 4294967288.
        viewport.x = static_cast<uint32_t>(std::max(screen.left, 0));
        viewport.y = static_cast<uint32_t>(std::max(screen.top, 0));
        viewport.width = static_cast<uint32_t>(std::max(screen.width(), 0));
        viewport.height = static_cast<uint32_t>(std::max(screen.height(), 0));
        viewport.min_z = 0.0f;
        viewport.max_z = 1.0f;
        device->SetViewport(viewport);
    }
    const auto size = static_cast<int32_t>(state.items.size());
    auto inside = [size](int32_t i) { return i >= 0 && i < size; };
    // The decided look needs picture 2. Without it the item is drawn like the others and can still
    // show its hovered look.
    const bool decided_shown =
        inside(state.decided) && HasPicture(*state.items[static_cast<size_t>(state.decided)], 2);
    const bool hovered_shown = inside(state.hovered) &&
                               HasPicture(*state.items[static_cast<size_t>(state.hovered)], 1) &&
                               !(state.hovered == state.decided && decided_shown);
    for (int32_t layer = 0; layer < kLayers; ++layer) {
        // The effects go in once, before the first item of this layer.
        if (layer == kEffectLayerBefore) DrawTitleEffects(device);
        for (int32_t i = 0; i < size; ++i) {
            CTitleItem& item = *state.items[static_cast<size_t>(i)];
            if (item.layer != layer) continue;
            // Items that get a special look are left out here and drawn after all layers, so their
            // own layer does not hide them.
            if (i == state.hovered && hovered_shown) continue;
            if (i == state.decided && decided_shown) continue;
            item.Draw(0, 0);
        }
    }
    if (hovered_shown) {
        // The pulse swings between 255 and 0 with the time since the hover changed: 255 at 0
        // seconds, 0 at about 0.52 and 255 again at about 1.05.
        const auto pulse = static_cast<int32_t>(std::fabs(std::cos(3.0 * state.clock)) * 255.0);
        state.items[static_cast<size_t>(state.hovered)]->Draw(1, pulse);
    }
    if (decided_shown) state.items[static_cast<size_t>(state.decided)]->Draw(2, 255);
}

// Walks from the back because later items win. Testing i before lowering it lets the unsigned
// index end at 0 without wrapping.
int32_t TitleHitTest(const CTitleState& state, int32_t x, int32_t y) {
    for (size_t i = state.items.size(); i-- > 0;)
        if (state.items[i]->screen.contains(x, y)) return static_cast<int32_t>(i);
    return -1;
}

void UpdateTitleHover(CTitleState& state, int32_t x, int32_t y) {
    int32_t hovered = TitleHitTest(state, x, y);
    // While an item is held, only that item can be lit: dragging off it gives -1, dragging back
    // lights it again. Its own rectangle is tested, so an item lying over it does not matter.
    if (state.pressed != -1) {
        const bool inside_pressed = static_cast<size_t>(state.pressed) < state.items.size() &&
                                    state.items[static_cast<size_t>(state.pressed)]->screen.contains(x, y);
        hovered = inside_pressed ? state.pressed : -1;
    }
    title_process_local::SetNewHover(state, hovered);
}

void ReleaseTitleBalloon() {
    g_title_help_balloon.reset();
}

void SwallowTitleButton(bool left) {
    if (CTitleState* s = g_title_state) (left ? s->left_button_down : s->right_button_down) = 1;
}

void PlayTitleSound(const char* name) {
    // Silent when the shell has not installed a sound function.
    if (SaveShell().play_system_sound) SaveShell().play_system_sound(name);
}

title_shell_t& TitleShell() {
    static title_shell_t shell;
    return shell;
}

}  // namespace quenlow::system::title
