/*
 * Runs a stack of menus over a still, blurred and darkened picture of the screen. The menus share
 * one overlay process and one caller record through shared pointers: a menu makes them when none
 * is alive, and they end when their last holder lets go. While it lives, the overlay keeps script
 * windows, balloons and sprites suspended, and its end puts their saved flags back. Ticks and
 * window messages go through dispatch to the handlers that menus connected. A menu must belong to
 * a shared pointer before attach, enters the deque through PushToplevelMenu and leaves it through
 * close.
 */
#include "system/toplevel.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <typeinfo>

#include "engine/balloon.h"
#include "engine/core.h"
#include "engine/toplevel_listeners.h"
#include "graphics/d3d_app.h"
#include "graphics/di_application.h"
#include "graphics/draw_device.h"
#include "graphics/render_scopes.h"
#include "graphics/render_target.h"
#include "graphics/shell_services.h"
#include "graphics/sprite.h"
#include "menu/appearance.h"
#include "menu/draw_scopes.h"
#include "menu/lock.h"
#include "menu/menu2.h"
#include "menu/widgets.h"
#include "olib/trace.h"
#include "scenario/layers/scene_state.h"
#include "scenario/windows/script_window.h"
#include "system/game_save.h"

namespace quenlow::system {

namespace toplevel_local {

namespace d3d = platform::d3d;
namespace rs = d3d::rs;

// Weak on purpose: the menus own the overlay, and this only finds it. An owning pointer here would
// keep the scene suspended after the last menu.
std::weak_ptr<toplevel_t>& LiveOverlay() {
    static std::weak_ptr<toplevel_t> overlay;
    return overlay;
}

// Weak for the same reason: the end of the last menu has to run the caller's destructor, which
// tells the listeners.
std::weak_ptr<toplevel_menu_t::caller_t>& LiveCaller() {
    static std::weak_ptr<toplevel_menu_t::caller_t> caller;
    return caller;
}

// Halves red, green and blue and keeps alpha. The mask drops the bit that each channel's shift
// pushes into its neighbour: 0xFF804020 gives 0xFF402010.
uint32_t HalfBrightness(uint32_t argb) {
    return (argb & 0xFF000000u) | ((argb >> 1) & 0x007F7F7Fu);
}

// Keeps the scene's own view of the overlay (its input gates) and the count the
// shell reads in step with the deque.
void NoteMenuCount() {
    // Has to follow each change of the deque; PushToplevelMenu and close both call here for that.
    openTopLevelMenus = static_cast<int32_t>(ToplevelMenus().size());
    if (TraceEnabled()) {
        std::string newest = "none";
        if (!ToplevelMenus().empty() && ToplevelMenus().front()) {
            const toplevel_menu_t& menu = *ToplevelMenus().front();
            int status = 0;
            // typeid on the reference gives the menu's real class. The demangled text is allocated
            // with malloc, hence the free, which also accepts null. When demangling fails the raw
            // name is written.
            char* plain = abi::__cxa_demangle(typeid(menu).name(), nullptr, nullptr, &status);
            newest = status == 0 && plain != nullptr ? plain : typeid(menu).name();
            std::free(plain);
            // Keeps the part after the last double colon: "quenlow::system::toplevel_menu_ex"
            // becomes "toplevel_menu_ex".
            if (const size_t colons = newest.rfind("::"); colons != std::string::npos)
                newest.erase(0, colons + 2);
        }
        WriteTraceLine("top-level menus open: %d (newest: %s)", openTopLevelMenus, newest.c_str());
    }
}

}  // namespace toplevel_local

using namespace toplevel_local;

toplevel_shell_t& ToplevelShell() {
    static toplevel_shell_t shell;
    return shell;
}

double toplevel_screen_t::layout_scale() const {
    // The smaller ratio wins, so a 1280 by 720 layout fits in both directions: 1600 by 1200 gives
    // 1.25, not 1.67.
    return std::min(width / 1280.0, height / 720.0);
}

int32_t toplevel_screen_t::units(double n) const {
    const float unit = static_cast<float>(1.25 * layout_scale());
    return static_cast<int32_t>(static_cast<float>(n) * unit + 0.5f);
}

toplevel_screen_t ToplevelScreen() {
    // Without a draw device the size keeps the defaults of the type.
    toplevel_screen_t screen;
    if (graphic::draw_device_i* device = graphic::draw_device) {
        screen.width = static_cast<int32_t>(device->screen_width());
        screen.height = static_cast<int32_t>(device->screen_height());
    }
    return screen;
}

// ---- the overlay ----------------------------------------------------------------------------------------

struct toplevel_t::window_state_t {
    bool saved = false;
    int8_t flag_inactive = 0, flag_suppressed = 0;  // +1 clear, -1 set
    std::vector<int32_t> colours;                   // the entries' colours, in order
};

struct toplevel_t::background_t {
    // The snapshot cannot be taken again once the menus cover the screen: it keeps
    // its picture across a device reset.
    render_target_t texture{true};
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0xFFFFFFFFu;
    // The blurred, darkened picture over black at the screen size it was drawn for
    // (none when it could not be made: the frames then draw the passes themselves).
    // A device reset drops it; the next frame draws it again from the snapshot.
    render_target_t composed;
    int32_t composed_width = 0, composed_height = 0;
    uint32_t composed_losses = 0;
};

std::shared_ptr<toplevel_t> toplevel_t::live() {
    return LiveOverlay().lock();
}

std::shared_ptr<toplevel_t> toplevel_t::instance() {
    // Gives the living overlay or makes one. Nothing here keeps it, so the result must be held for
    // as long as the overlay is needed; dropping it ends the overlay at once and restores the
    // scene.
    if (auto overlay = live()) return overlay;
    auto overlay = std::make_shared<toplevel_t>();
    LiveOverlay() = overlay;
    return overlay;
}

toplevel_t::toplevel_t() : CProcess("SystemMenu") {
    capture_screen();
    // Noted before suspend_window marks the windows inactive, so that restore_windows knows which
    // one to bring back.
    active_window_ = scenario::ScriptWindow::Active();
    for (scenario::ScriptWindow* window : scenario::ScriptWindow::All()) suspend_window(window);
    {
        std::lock_guard<quenlow::critical_section_t> lock(menu2::GetLock());
        // An empty list in a group of its own: every older widget is behind it.
        focus_holder_ = std::make_shared<menu2::CMenu2>(menu2::vec2_t{0, 0}, menu2::vec2_t{0, 0}, nullptr);
        focus_holder_->visible = 0;
        focus_holder_->active = 0;
        focus_holder_->show_frame = 0;
        menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
        // Menus made later take a new top group each, so they lie in front of this holder while
        // everything older stays behind it.
        widgets.NewTopGroup(focus_holder_.get());
        widgets.min_drawn_group = focus_holder_->group;
    }
    for (CBalloon* balloon : CBalloon::List()) {
        // The map notes whether the balloon was showing, so one that was already hidden stays
        // hidden afterwards.
        balloons_[balloon] = (balloon->flags & CBalloon::kHidden) == 0;
        balloon->flags |= CBalloon::kHidden;
    }
    for (const std::shared_ptr<ISprite>& sprite : LiveSprites()) {
        // Visible and playing are saved apart, as a sprite may be shown without playing, or the
        // other way round.
        sprites_[sprite] = {(sprite->flags & sprite_flag::kVisible) != 0,
                            (sprite->flags & sprite_flag::kPlaying) != 0};
        sprite->flags &= ~(sprite_flag::kVisible | sprite_flag::kPlaying);
    }
    scenario::SceneState().system_menu_open = 1;
}

toplevel_t::~toplevel_t() {
    // Goes through the sprites that exist now, not through the saved ones: a sprite that ended
    // meanwhile is passed over, and one made meanwhile keeps its flags. Only the two saved bits
    // change, so other flags set in between survive.
    for (const std::shared_ptr<ISprite>& sprite : LiveSprites()) {
        const auto it = sprites_.find(sprite);
        if (it == sprites_.end()) continue;
        sprite->flags = (sprite->flags & ~(sprite_flag::kVisible | sprite_flag::kPlaying)) |
                        (it->second.first ? sprite_flag::kVisible : 0) |
                        (it->second.second ? sprite_flag::kPlaying : 0);
    }
    sprites_.clear();
    // Balloons are saved by address, and the address is only looked up for balloons still in the
    // list, so an ended one is not touched.
    for (CBalloon* balloon : CBalloon::List()) {
        const auto it = balloons_.find(balloon);
        if (it == balloons_.end()) continue;
        if (it->second)
            balloon->flags &= ~CBalloon::kHidden;
        else
            balloon->flags |= CBalloon::kHidden;
    }
    balloons_.clear();
    {
        std::lock_guard<quenlow::critical_section_t> lock(menu2::GetLock());
        focus_holder_.reset();
        // Lifts the limit that the constructor set, so the older widget groups count for drawing
        // again.
        menu2::CWidgets::GetInstance().min_drawn_group = 0;
    }
    restore_windows();
    background_.reset();
    if (DIApplication* input = DIApplication::current) {
        input->Refresh();
        input->SpendHeldKeys();
    }
    scenario::SceneState().system_menu_open = 0;
}

// Copies the back buffer into a texture of half the width and height, 640 by 360 for a 1280 by 720
// screen; the linear shrink already softens it. Each failure returns early and leaves background_
// null, and Draw then shows plain black.
void toplevel_t::capture_screen() {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    const toplevel_screen_t screen = ToplevelScreen();
    background_width_ = screen.width / 2;
    background_height_ = screen.height / 2;
    std::shared_ptr<d3d::Surface> back;
    auto background = std::make_unique<background_t>();
    if (background_width_ <= 0 || background_height_ <= 0 ||
        !background->texture.make(static_cast<uint32_t>(background_width_),
                                  static_cast<uint32_t>(background_height_)) ||
        d3d::Failed(device->GetBackBuffer(0, 0, &back)) || !back)
        return;
    std::shared_ptr<d3d::Surface> target = background->texture.get()->GetSurfaceLevel(0);
    if (!target ||
        d3d::Failed(device->StretchRect(back.get(), nullptr, target.get(), nullptr, d3d::filter::kLinear)))
        return;
    // Stored only after the copy succeeded, so a background that exists holds a picture.
    // compose_backdrop reads background_ and must come after this.
    background_ = std::move(background);
    compose_backdrop(screen);
}

void toplevel_t::suspend_window(scenario::ScriptWindow* window) {
    using scenario::ScriptWindow;
    auto state = std::make_unique<window_state_t>();
    // -1 remembers that the flag was already set and 1 that it was clear, because both are forced
    // on just below.
    state->flag_inactive = (window->flags & ScriptWindow::kInactive) ? -1 : 1;
    state->flag_suppressed = (window->flags & ScriptWindow::kSuppressed) ? -1 : 1;
    window->flags |= ScriptWindow::kInactive | ScriptWindow::kSuppressed;
    for (scenario::CMenuEntry& entry : window->entries) {
        // The raw value is saved, -1 included, so that the entry follows the window's text colour
        // again later. For the dimmed colour, -1 is first replaced by that text colour.
        state->colours.push_back(entry.colour);
        const uint32_t shown = entry.colour == -1 ? window->text_colour : static_cast<uint32_t>(entry.colour);
        entry.colour = static_cast<int32_t>(HalfBrightness(shown));
    }
    state->saved = true;
    windows_[window] = std::move(state);
}

// Puts back the windows that still exist and wakes one of them. Windows made while the overlay was
// up have no saved state and are left as they are.
void toplevel_t::restore_windows() {
    using scenario::ScriptWindow;
    scenario::ScriptWindow* last = nullptr;
    bool active_alive = false;
    for (ScriptWindow* window : ScriptWindow::All()) {
        // The saved pointer may belong to a window that is gone, so it is only compared with
        // living ones here and used further down only after a match.
        if (window == active_window_) active_alive = true;
        const auto it = windows_.find(window);
        if (it == windows_.end() || !it->second->saved) continue;
        const window_state_t& state = *it->second;
        window->flags = state.flag_inactive < 0 ? window->flags | ScriptWindow::kInactive
                                                : window->flags & ~ScriptWindow::kInactive;
        window->flags = state.flag_suppressed < 0 ? window->flags | ScriptWindow::kSuppressed
                                                  : window->flags & ~ScriptWindow::kSuppressed;
        // Entries may have been added or removed meanwhile; only as many as both lists hold are
        // restored, in order.
        const size_t n = std::min(state.colours.size(), window->entries.size());
        for (size_t i = 0; i < n; ++i) window->entries[i].colour = state.colours[i];
        last = window;
    }
    // When the earlier window is gone, or none was active, the last restored window is activated
    // instead. With no restored window either, nothing is.
    ScriptWindow* reactivate = active_alive ? active_window_ : last;
    windows_.clear();
    if (reactivate) {
        reactivate->Activate();
        ScriptWindow::ResetInput();
    }
}

// The returned connection holds the overlay weakly and so does not keep it alive. An empty handler
// still gets a connection, but no entry in the map.
std::unique_ptr<toplevel_t::connection_t> toplevel_t::connect(handler_t handler) {
    auto connection = std::make_unique<connection_t>();
    connection->overlay = weak_from_this();
    if (connection->overlay.expired()) std::abort();  // an overlay is only ever owned by shared pointers
    if (!handler) return connection;
    // Keys count downwards, so the walk in dispatch meets the newest handler first and the newest
    // menu can take a message before older ones.
    connection->key = --key_counter_;
    handlers_[connection->key] = std::move(handler);
    return connection;
}

void toplevel_t::disconnect(std::unique_ptr<connection_t>& connection) {
    if (!connection) return;
    // When the overlay has already ended, its handlers went with it and only the connection is
    // left to release.
    if (auto overlay = connection->overlay.lock()) {
        const auto it = overlay->handlers_.find(connection->key);
        // The entry stays (empty) so that a dispatch walking the map is not disturbed.
        if (it != overlay->handlers_.end()) it->second = nullptr;
    }
    connection.reset();
}

// Offers a message to the connected handlers in turn. The first one that returns false ends the
// walk, and the handlers after it do not see the message.
bool toplevel_t::dispatch(window_handle_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // A handler may close the last menu, which ends the overlay: it lives to the end
    // of the walk. Entries are never erased while the overlay lives, and a new
    // handler's key is below every visited one, so the walk stays valid.
    std::shared_ptr<toplevel_t> self = shared_from_this();
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
        if (!it->second) continue;
        // A copy: the handler may disconnect itself while it runs.
        handler_t handler = it->second;
        if (!handler(window, message, wparam, lparam)) return false;
    }
    return true;
}

int32_t toplevel_t::Update(double step) {
    // The tick travels as a message whose last parameter is the address of this local value. A
    // handler has to read it during the call and must not keep the address.
    double value = step;
    return dispatch(nullptr, kMessageToplevelTick, 0, reinterpret_cast<intptr_t>(&value)) ? 1 : 0;
}

int32_t toplevel_t::OnWindowMessage(window_handle_t window, uint32_t message, uintptr_t wparam,
                                    intptr_t lparam) {
    return dispatch(window, message, wparam, lparam) ? 1 : 0;
}

float toplevel_t::blur_offset(const toplevel_screen_t& screen) {
    const float unit = static_cast<float>(screen.layout_scale() * 1.25);
    return unit * 1.5f;
}

namespace toplevel_local {

// The device states of the overlay's picture, restored in reverse order at the end.
struct overlay_states_t {
    using rs_scope_t = menu2::rs_scope_t;
    // The depth test is on but passes everything and writes nothing, so the backdrop covers
    // whatever is there and leaves the depth buffer as it was.
    rs_scope_t light{rs::kLighting, 0}, aref{rs::kAlphaRef, 0}, sb{rs::kSrcBlend, d3d::blend::kSrcAlpha},
        db{rs::kDestBlend, d3d::blend::kInvSrcAlpha}, fog{rs::kFogEnable, 0},
        cull{rs::kCullMode, d3d::cull::kCounterClockwise}, spec{rs::kSpecularEnable, 0},
        stencil{rs::kStencilEnable, 0}, z{rs::kZEnable, 1}, zf{rs::kZFunc, d3d::cmp::kAlways},
        zw{rs::kZWriteEnable, 0}, sep{rs::kSeparateAlphaBlendEnable, 0}, ab{rs::kAlphaBlendEnable, 1},
        at{rs::kAlphaTestEnable, 0}, af{rs::kAlphaFunc, d3d::cmp::kGreaterEqual};
    menu2::sampler_scope_t au{d3d::ss::kAddressU, d3d::address::kWrap},
        av{d3d::ss::kAddressV, d3d::address::kWrap};
    menu2::filter_scope_t point{d3d::filter::kPoint};
    // The passes' weight is the vertex alpha: the picture times the vertex colour,
    // whatever a device reset left in the stages.
    using stage_scope_t = graphic::scoped_texture_stage_state_t;
    stage_scope_t colour_op{0, d3d::tss::kColorOp, d3d::top::kModulate},
        colour_texture{0, d3d::tss::kColorArg1, d3d::ta::kTexture},
        colour_diffuse{0, d3d::tss::kColorArg2, d3d::ta::kDiffuse},
        alpha_op{0, d3d::tss::kAlphaOp, d3d::top::kModulate},
        alpha_texture{0, d3d::tss::kAlphaArg1, d3d::ta::kTexture},
        alpha_diffuse{0, d3d::tss::kAlphaArg2, d3d::ta::kDiffuse};
};

}  // namespace toplevel_local

// Each pass keeps 223/255 of what is below and adds 32/255 of the picture, so after five about
// 0.49 of an opaque picture's brightness is reached. The caller must have a device, a background
// and overlay_states_t in force; none of them is checked here.
void toplevel_t::draw_blurred(const toplevel_screen_t& screen) {
    d3d::Device* device = D3DDevice();
    menu2::filter_scope_t linear(d3d::filter::kLinear);
    const float d = blur_offset(screen);
    // Five passes at an eighth of full opacity over black: a soft picture a little
    // under half as bright. One batch of five quads.
    const uint32_t colour = (background_->colour & 0x00FFFFFFu) | (32u << 24);
    // One pass in place and four moved down, up, right and left by the same distance: their
    // overlap is the blur.
    const float offsets[5][2] = {{0, 0}, {0, d}, {0, -d}, {d, 0}, {-d, 0}};
    menu2::tex_vertex_t vertices[5 * 6];
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    for (int i = 0; i < 5; ++i) {
        const float l = background_->x - 0.5f + 0.5f + offsets[i][0];
        const float t = background_->y - 0.5f + 0.5f + offsets[i][1];
        const float pz = i == 0 ? background_->z : 0.0f;
        const menu2::tex_vertex_t corner[4] = {{l, t, pz, 1, colour, 0, 0},
                                               {l + w, t, pz, 1, colour, 1, 0},
                                               {l + w, t + h, pz, 1, colour, 1, 1},
                                               {l, t + h, pz, 1, colour, 0, 1}};
        // Two triangles per quad, both clockwise on the screen, as overlay_states_t culls the
        // counter-clockwise ones. Five quads give the 10 triangles and 30 vertices drawn below.
        const int order[6] = {0, 1, 2, 2, 3, 0};
        for (int k = 0; k < 6; ++k) vertices[i * 6 + k] = corner[order[k]];
    }
    menu2::fvf_scope_t fvf(menu2::kTexVertexFormat);
    menu2::texture_scope_t texture(background_->texture.texture());
    device->DrawPrimitiveUP(d3d::Primitive::TriangleList, 10, vertices, sizeof(menu2::tex_vertex_t));
}

void toplevel_t::compose_backdrop(const toplevel_screen_t& screen) {
    // The snapshot does not change while the overlay lives: its blurred picture is
    // drawn once, into a texture of the screen's size, and each frame copies that.
    render_target_t& composed = background_->composed;
    composed.drop();
    // Size and loss count are noted before the attempt. Draw compares these with the present
    // values to decide on a new composition, not whether the last attempt gave a picture.
    background_->composed_width = screen.width;
    background_->composed_height = screen.height;
    background_->composed_losses = composed.losses();
    d3d::Device* device = D3DDevice();
    if (!device || !background_->texture || screen.width <= 0 || screen.height <= 0 ||
        !composed.make(static_cast<uint32_t>(screen.width), static_cast<uint32_t>(screen.height)))
        return;
    std::shared_ptr<d3d::Surface> target = composed.get()->GetSurfaceLevel(0), previous;
    d3d::Viewport viewport;
    // The old target and viewport are read before anything changes. Without both there would be no
    // way back, so the attempt is given up.
    if (!target || d3d::Failed(device->GetRenderTarget(0, &previous)) || !previous ||
        d3d::Failed(device->GetViewport(&viewport))) {
        composed.drop();
        return;
    }
    bool drawn = false;
    if (d3d::Succeeded(device->SetRenderTarget(0, target))) {
        // The block ends the scopes, and so restores the device states, before the render target
        // is switched back.
        overlay_states_t states;
        drawn = d3d::Succeeded(device->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000u, 1.0f, 0));
        if (drawn) draw_blurred(screen);
    }
    device->SetRenderTarget(0, previous);
    // Set after the target, because switching a render target resets the viewport to the whole of
    // the new one.
    device->SetViewport(viewport);
    // A target that was never drawn holds no defined picture; dropping it makes Draw use the
    // passes instead.
    if (!drawn) composed.drop();
}

// Tries the cheap way first, copying the composed picture onto the back buffer, and otherwise
// draws the passes itself. Without a snapshot the result is a black screen.
int32_t toplevel_t::Draw() {
    d3d::Device* device = D3DDevice();
    if (!device) return 1;
    std::shared_ptr<d3d::Surface> back;
    if (d3d::Succeeded(device->GetBackBuffer(0, 0, &back)) && back) device->SetRenderTarget(0, back);
    const toplevel_screen_t screen = ToplevelScreen();
    // The composed picture covers the whole screen: one copy is the frame's backdrop,
    // where the back buffer is the screen and no scissor limits the frame's drawing.
    uint32_t scissor = 0;
    // The copy does not obey a scissor rectangle, so with one enabled, or when its state cannot be
    // read, the passes are drawn instead.
    if (background_ && back && back->width() == static_cast<uint32_t>(screen.width) &&
        back->height() == static_cast<uint32_t>(screen.height) &&
        d3d::Succeeded(device->GetRenderState(rs::kScissorTestEnable, &scissor)) && !scissor) {
        // The composition is made anew after a change of screen size or after the device lost the
        // texture.
        if (background_->composed_width != screen.width || background_->composed_height != screen.height ||
            background_->composed_losses != background_->composed.losses())
            compose_backdrop(screen);
        if (background_->composed) {
            std::shared_ptr<d3d::Surface> composed = background_->composed.get()->GetSurfaceLevel(0);
            if (composed && d3d::Succeeded(device->StretchRect(composed.get(), nullptr, back.get(), nullptr,
                                                               d3d::filter::kPoint)))
                return 1;
        }
    }
    overlay_states_t states;
    device->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000u, 1.0f, 0);
    if (background_) draw_blurred(screen);
    return 1;
}

// ---- menus ------------------------------------------------------------------------------------------------

std::shared_ptr<toplevel_menu_t::caller_t> toplevel_menu_t::caller_t::live() {
    return LiveCaller().lock();
}

// The first menu gets a new record and the listeners hear that menus are opening; menus opened on
// top share that record and cause no second notice.
std::shared_ptr<toplevel_menu_t::caller_t> toplevel_menu_t::caller_t::acquire() {
    if (auto caller = LiveCaller().lock()) return caller;
    auto caller = std::make_shared<caller_t>();
    core::NotifyToplevelListeners(true, 0);
    LiveCaller() = caller;
    return caller;
}

toplevel_menu_t::caller_t::~caller_t() {
    // Runs when the last menu lets go, so the listeners get one closing notice, carrying whether
    // the menus were interrupted.
    core::NotifyToplevelListeners(false, interrupted);
}

// The caller is taken before the overlay, so listeners hear of the opening before the overlay
// copies the screen and suspends the scene. The list comes after the overlay, which puts its group
// in front of the focus holder.
toplevel_menu_t::toplevel_menu_t(bool nested) : caller_(caller_t::acquire()), nested_(nested ? 1 : 0) {
    overlay_ = toplevel_t::instance();
    std::lock_guard<quenlow::critical_section_t> lock(menu2::GetLock());
    list_ = std::make_shared<menu2::CMenu2>(menu2::vec2_t{menu2::kAuto, menu2::kAuto},
                                            menu2::vec2_t{menu2::kAuto, menu2::kAuto}, nullptr);
    menu2::CWidgets::GetInstance().NewTopGroup(list_.get());
    // The size scales with the screen but stays at 10 or more: 25 at 1280 by 720, while 480 by 270
    // would give 9 and is raised to 10.
    list_->SetFont(std::max(ToplevelScreen().units(20), 10), 0.0f);
}

toplevel_menu_t::~toplevel_menu_t() {
    // Has to happen before caller_ is released, since the caller's end passes the mark on to the
    // listeners.
    if (interrupted_ && caller_) caller_->interrupted = 1;
    {
        std::lock_guard<quenlow::critical_section_t> lock(menu2::GetLock());
        // The choice handler holds only a weak pointer; it is left in place, since this
        // end may come from inside that very handler.
        list_.reset();
    }
    // The overlay is let go before the caller, so that after the last menu the scene is normally
    // restored by the time the listeners hear of the closing. A running dispatch can hold the
    // overlay a little longer.
    overlay_.reset();
    caller_.reset();
}

// Kept apart from the constructor because weak_from_this gives an empty pointer until a shared
// pointer owns the menu, and the handler would then do nothing.
void toplevel_menu_t::attach() {
    std::weak_ptr<toplevel_menu_t> weak = weak_from_this();
    list_->on_choice = [weak](menu2::CMenu2& menu, bool decided, const menu2::CMenu2::position_t& position,
                              bool) {
        // The menu lives to the end of its own choice, even when the choice closes it.
        std::shared_ptr<toplevel_menu_t> self = weak.lock();
        if (!self) return;
        int32_t row = position ? position->row : 0;
        // A choice without a position reaches on_select as a null row, which keeps it distinct
        // from row 0.
        self->on_select(menu, decided, position ? &row : nullptr);
    };
}

void toplevel_menu_t::close(bool interrupted) {
    // Set first, because the destructor reads it. For a menu that is not in the deque this mark is
    // all that changes.
    interrupted_ = interrupted ? 1 : 0;
    auto& menus = ToplevelMenus();
    const auto it =
        std::find_if(menus.begin(), menus.end(), [this](const auto& m) { return m.get() == this; });
    if (it == menus.end()) return;
    // Taken out first: the menu's end may open or close other menus.
    std::shared_ptr<toplevel_menu_t> leaving = std::move(*it);
    menus.erase(it);
    NoteMenuCount();
    // This may drop the last reference and destroy the menu, so no member may be used from here
    // on.
    leaving.reset();
}

toplevel_menu_ex::toplevel_menu_ex(bool nested) : toplevel_menu_t(nested) {}

toplevel_menu_ex::~toplevel_menu_ex() {
    // Done while the base class still holds overlay_, so the handler is emptied before the overlay
    // can end.
    toplevel_t::disconnect(connection_);
}

void toplevel_menu_ex::attach() {
    toplevel_menu_t::attach();
    std::weak_ptr<toplevel_menu_t> weak = weak_from_this();
    connection_ = overlay_->connect(
        [weak](window_handle_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
            std::shared_ptr<toplevel_menu_t> self = weak.lock();
            // A menu that is gone lets the message pass on to the remaining handlers. The cast
            // below holds because the weak pointer was made from this very object.
            if (!self) return true;
            return static_cast<toplevel_menu_ex&>(*self).on_message(window, message, wparam, lparam);
        });
}

// The newest menu is at the front. The deque owns its menus, and taking one out is what normally
// ends it.
std::deque<std::shared_ptr<toplevel_menu_t>>& ToplevelMenus() {
    static std::deque<std::shared_ptr<toplevel_menu_t>> menus;
    return menus;
}

void PushToplevelMenu(std::shared_ptr<toplevel_menu_t> menu) {
    if (!menu) return;
    ToplevelMenus().push_front(std::move(menu));
    NoteMenuCount();
}

void MarkToplevelInterrupted() {
    // Looks for a living caller and makes none, so nothing happens while no menu is open. The mark
    // stays until the closing notice.
    if (auto caller = toplevel_menu_t::caller_t::live()) caller->interrupted = 1;
}

void FlushChoiceInput() {
    // Refreshes the input first and then calls the shell's own flush; either is skipped when it is
    // not there.
    if (DIApplication* input = DIApplication::current) input->Refresh();
    if (ToplevelShell().flush_input) ToplevelShell().flush_input();
}

void PlayMenuSound(const char* name) {
    // A null name or a missing sound function means silence.
    if (name && SaveShell().play_system_sound) SaveShell().play_system_sound(name);
}

}  // namespace quenlow::system
