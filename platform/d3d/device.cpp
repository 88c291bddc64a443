// The device: creation, reset, presentation, resources and the state copy.
// Drawing and the translation of states to OpenGL are in draw.cpp.
#include "platform/d3d/device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/d3d/cursor.h"
#include "platform/d3d/gl_core.h"
#include "platform/d3d/picture_fit.h"
#include "platform/d3d/pixels.h"
#include "platform/d3d/renderer_kind.h"
#include "platform/os/debug_output.h"
#include "platform/os/loaded_libraries.h"

namespace platform::d3d {

namespace {

// Adds the line end itself, so callers pass bare text.
void Say(const std::string& text) {
    os::DebugOutput((text + "\n").c_str());
}

// Float-valued render states live in the same uint32_t table as the others, so the float's bit
// pattern is stored and not a converted number: 1.0f becomes 0x3F800000, not 1. memcpy does this
// without breaking the aliasing rules.
uint32_t FloatBits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// Counts the mip levels down to 1x1, halving each side and holding the shorter one at 1. For 8x2
// the levels are 8x2, 4x1, 2x1 and 1x1, so the result is 4; a 256x256 texture gives 9.
uint32_t FullChain(uint32_t w, uint32_t h) {
    uint32_t n = 1;
    while (w > 1 || h > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++n;
    }
    return n;
}

}  // namespace

namespace device_local {

// The software renderer allocates and frees blocks of tens of megabytes within a
// draw call; with the C library's default the freed top of the heap goes back to
// the system each time and the next draw faults every page in again, which cost
// small draws (glyph runs, puppet parts) two to three times their own time. The
// heap keeps up to this much at its top instead.
void KeepFreedHeapTop() {
#ifdef __GLIBC__
    // The static's initialiser runs once per process however many devices are made. The setting
    // belongs to the process's whole heap, not to one device.
    static const bool done = [] {
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        return true;
    }();
    (void)done;
#endif
}

}  // namespace device_local

// The device's own references go first, while the OpenGL context still exists, so a resource whose
// last reference is held here dies before its context does. The context goes next and the window
// last.
Device::~Device() {
    ForgetDeviceCursor(this);
    back_buffer_.reset();
    auto_depth_.reset();
    render_target_.reset();
    depth_stencil_.reset();
    for (auto& t : textures_) t.reset();
    stream_.reset();
    indices_.reset();
    // core_ is made in Init, so a device that was never initialised has nothing more to release.
    if (!core_) return;
    // alive is set in Init only after the context is current and its version accepted. A device
    // whose Init failed before that point makes no OpenGL calls here, but its context and window
    // are still released below.
    if (core_->alive) {
        glDeleteFramebuffers(1, &core_->draw_fbo);
        glDeleteFramebuffers(2, core_->copy_fbo);
        glDeleteTextures(1, &core_->white);
    }
    // The core is shared with the resources made from this device and can outlive it. The flag and
    // the null pointers below leave such a holder with a core that is plainly dead and not with
    // dangling handles.
    core_->alive = false;
    if (core_->context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(core_->context));
    // A window passed in by the caller stays the caller's; only the hidden one made in Init is
    // destroyed.
    if (core_->own_window && core_->window) SDL_DestroyWindow(core_->window);
    core_->context = nullptr;
    core_->window = nullptr;
}

// Makes the window if needed, then the context, the queried limits, the helper objects, the back
// buffer and the default states, in that order, since each step uses the ones before. On failure
// it returns false and leaves what was made for the destructor. params is written back only on
// success.
bool Device::Init(Direct3D* d3d, uint32_t adapter, DeviceType type, WindowHandle window, uint32_t behaviour,
                  PresentParameters* params) {
    device_local::KeepFreedHeapTop();
    d3d_ = d3d;
    adapter_ = adapter;
    type_ = type;
    behaviour_ = behaviour;
    focus_ = window;
    core_ = std::make_shared<DeviceCore>();
    // The window named in the parameters wins over the focus window. With neither, a hidden window
    // is made just to carry the context, at the back buffer's size or 640x480 for a side given as
    // 0.
    SDL_Window* target = static_cast<SDL_Window*>(params->device_window ? params->device_window : window);
    if (!target) {
        const int w = params->back_buffer_width ? static_cast<int>(params->back_buffer_width) : 640;
        const int h = params->back_buffer_height ? static_cast<int>(params->back_buffer_height) : 480;
        target = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!target) {
            Say(std::string("Device: no window: ") + SDL_GetError());
            return false;
        }
        core_->own_window = true;
    }
    core_->window = target;
    // The compatibility profile keeps the fixed-function pipeline, to which the texture units and
    // combiner extensions queried below belong.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GLContext context = SDL_GL_CreateContext(target);
    // This follows the attempt to create a context, because that is what brings the driver's
    // libraries into the process. It comes before the failure check, so libraries loaded by a
    // failed attempt are covered too.
    for (const char* gl : {"_dri.so", "libEGL_", "libGLX_", "libgallium", "libLLVM"})
        os::KeepLibrariesLoadedUnderLeakCheck(gl);
    if (!context) {
        Say(std::string("Device: no OpenGL context: ") + SDL_GetError());
        return false;
    }
    core_->context = context;
    SDL_GL_MakeCurrent(target, context);
    // The version is ten times major plus minor, and reading it needs the context made current
    // just above. Version 2.1 passes only with the framebuffer extension; 3.0 and later pass
    // without it, because framebuffer objects are part of the core there. Version 2.0 fails even
    // with the extension.
    if (epoxy_gl_version() < 21 || !epoxy_has_gl_extension("GL_ARB_framebuffer_object")) {
        if (epoxy_gl_version() < 30) {
            Say("Device: OpenGL 2.1 with framebuffer objects is needed");
            return false;
        }
    }
    // From here on the destructor may issue OpenGL calls, so this must not move above the checks
    // that can still refuse the context.
    core_->alive = true;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &core_->max_units);
    // Keeps the count within the stage tables: a driver with more units than kMaxStages is cut to
    // it, and the result is never below 1. GetDeviceCaps reports this number as the limit for both
    // stages and simultaneous textures.
    core_->max_units = std::clamp(core_->max_units, 1, static_cast<int>(kMaxStages));
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &core_->max_texture_size);
    core_->has_anisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
    if (core_->has_anisotropy) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &core_->max_anisotropy);
    core_->has_combine3 = epoxy_has_gl_extension("GL_ATI_texture_env_combine3");
    core_->draws_in_software =
        RendererDrawsInSoftware(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // Either extension or version 4.4, which took the mode into the core, is enough.
    core_->has_mirror_once = epoxy_has_gl_extension("GL_ATI_texture_mirror_once") ||
                             epoxy_has_gl_extension("GL_EXT_texture_mirror_clamp") ||
                             epoxy_gl_version() >= 44;
    core_->has_depth_clamp = epoxy_gl_version() >= 32 || epoxy_has_gl_extension("GL_ARB_depth_clamp");
    glGenFramebuffers(1, &core_->draw_fbo);
    glGenFramebuffers(2, core_->copy_fbo);
    // A single opaque white texel. All its bits are set, so channel order cannot matter, and
    // multiplying by it changes nothing. The maximum level of 0 makes the texture complete with
    // its one image.
    glGenTextures(1, &core_->white);
    glBindTexture(GL_TEXTURE_2D, core_->white);
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Flat shading takes the first vertex's colour, as the game expects.
    if (epoxy_gl_version() >= 32 || epoxy_has_gl_extension("GL_EXT_provoking_vertex"))
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    // Rows in memory are packed without padding. With OpenGL's default alignment of 4, a row of
    // three 16-bit pixels, 6 bytes, would be read as 8 and each following row would start too
    // late.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // MakeBackBuffer works on the stored copy and fills in what was left at zero, and the copy
    // then goes back so that the caller sees the values in force. The default states come last
    // because the viewport and scissor take their size from the new render target.
    params_ = *params;
    if (!MakeBackBuffer()) return false;
    *params = params_;
    SetDefaultStates();
    return true;
}

// Shared by Init and Reset. Completes params_, sets the window mode and swap interval, makes the
// back buffer and the optional depth surface, and binds both as the current targets. It needs
// core_->window and the stored parameters to be set already.
bool Device::MakeBackBuffer() {
    SDL_Window* window = core_->window;
    if (params_.windowed) {
        SDL_SetWindowFullscreen(window, 0);
        int w = 0, h = 0;
        // The drawable size is in pixels, which on a high-density screen differs from the window's
        // size in points. Each side is filled in by itself: a request for 800x0 in a 1024x768
        // window gives 800x768. The lower bound of 1 covers a window that reports no area.
        SDL_GL_GetDrawableSize(window, &w, &h);
        if (params_.back_buffer_width == 0) params_.back_buffer_width = static_cast<uint32_t>(std::max(w, 1));
        if (params_.back_buffer_height == 0)
            params_.back_buffer_height = static_cast<uint32_t>(std::max(h, 1));
    } else {
        // This mode keeps the desktop's resolution, so the back buffer may have another size than
        // the screen; Present does the scaling. Unlike in a window, one missing side here replaces
        // both with the display mode's.
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (params_.back_buffer_width == 0 || params_.back_buffer_height == 0) {
            DisplayMode mode;
            d3d_->GetAdapterDisplayMode(adapter_, &mode);
            params_.back_buffer_width = mode.width;
            params_.back_buffer_height = mode.height;
        }
    }
    if (params_.back_buffer_format == Format::Unknown) params_.back_buffer_format = Format::X8R8G8B8;
    if (params_.back_buffer_count == 0) params_.back_buffer_count = 1;
    // Every interval other than immediate is treated as one swap per screen refresh.
    SDL_GL_SetSwapInterval(params_.presentation_interval == kPresentIntervalImmediate ? 0 : 1);

    // The back buffer is an offscreen surface of its own and not the window's framebuffer, so its
    // size is free of the window's. It is not passed to Track, so Reset does not count it among
    // the resources the caller still holds.
    back_buffer_ = std::make_shared<Surface>(core_, params_.back_buffer_width, params_.back_buffer_height,
                                             params_.back_buffer_format, Pool::Default, kUsageRenderTarget);
    if (!back_buffer_->valid()) {
        Say("Device: the back buffer cannot be made");
        return false;
    }
    // The old depth surface is dropped even when none is wanted now, or a reset that turns it off
    // would keep one from the previous settings.
    auto_depth_.reset();
    if (params_.enable_auto_depth_stencil) {
        Format f = params_.auto_depth_stencil_format;
        // A format that is not a depth format falls back to 24 bits of depth and 8 of stencil
        // instead of failing.
        if (!IsDepthFormat(f)) f = Format::D24S8;
        auto_depth_ = std::make_shared<Surface>(core_, params_.back_buffer_width, params_.back_buffer_height,
                                                f, Pool::Default, kUsageDepthStencil);
    }
    render_target_ = back_buffer_;
    depth_stencil_ = auto_depth_;
    // The draw framebuffer still has the previous surfaces attached; the flag has them attached
    // anew before the next use.
    fbo_dirty_ = true;
    return true;
}

// Puts all state back to the starting values of a new device. It needs params_ and render_target_
// in place, so it runs after MakeBackBuffer. It writes the tables directly and not through the
// setters, so the state counters do not move.
void Device::SetDefaultStates() {
    // Zero is the starting value of each state not named below, such as alpha blending, fog and
    // the scissor test.
    std::memset(render_states_, 0, sizeof render_states_);
    uint32_t* r = render_states_;
    // Depth testing starts on only if the device made a depth surface of its own.
    r[rs::kZEnable] = params_.enable_auto_depth_stencil ? 1 : 0;
    r[rs::kFillMode] = fill::kSolid;
    r[rs::kShadeMode] = shade::kGouraud;
    r[rs::kZWriteEnable] = 1;
    r[rs::kLastPixel] = 1;
    r[rs::kSrcBlend] = blend::kOne;
    r[rs::kDestBlend] = blend::kZero;
    r[rs::kCullMode] = cull::kCounterClockwise;
    r[rs::kZFunc] = cmp::kLessEqual;
    r[rs::kAlphaFunc] = cmp::kAlways;
    r[rs::kFogEnd] = FloatBits(1.0f);
    r[rs::kFogDensity] = FloatBits(1.0f);
    r[rs::kStencilFail] = r[rs::kStencilZFail] = r[rs::kStencilPass] = stencilop::kKeep;
    r[rs::kStencilFunc] = cmp::kAlways;
    r[rs::kStencilMask] = r[rs::kStencilWriteMask] = 0xFFFFFFFFu;
    r[rs::kTextureFactor] = 0xFFFFFFFFu;
    r[rs::kClipping] = 1;
    r[rs::kLighting] = 1;
    r[rs::kColorVertex] = 1;
    r[rs::kLocalViewer] = 1;
    r[rs::kDiffuseMaterialSource] = mcs::kColor1;
    r[rs::kSpecularMaterialSource] = mcs::kColor2;
    r[rs::kPointSize] = FloatBits(1.0f);
    r[rs::kPointSizeMin] = FloatBits(1.0f);
    r[rs::kPointScaleA] = FloatBits(1.0f);
    r[rs::kMultisampleAntialias] = 1;
    r[rs::kMultisampleMask] = 0xFFFFFFFFu;
    r[rs::kPointSizeMax] = FloatBits(64.0f);
    // One bit for each of the four channels, so all of them are written.
    r[rs::kColorWriteEnable] = r[rs::kColorWriteEnable1] = r[rs::kColorWriteEnable2] =
        r[rs::kColorWriteEnable3] = 0xF;
    r[rs::kBlendOp] = blendop::kAdd;
    r[rs::kCcwStencilFail] = r[rs::kCcwStencilZFail] = r[rs::kCcwStencilPass] = stencilop::kKeep;
    r[rs::kCcwStencilFunc] = cmp::kAlways;
    r[rs::kBlendFactor] = 0xFFFFFFFFu;
    r[rs::kSrcBlendAlpha] = blend::kOne;
    r[rs::kDestBlendAlpha] = blend::kZero;
    r[rs::kBlendOpAlpha] = blendop::kAdd;

    std::memset(stage_states_, 0, sizeof stage_states_);
    // Only stage 0 works at the start: colour is texture times current, alpha is the texture's
    // alone. The remaining stages are disabled, which ends the chain after the first. Each stage
    // reads the coordinate set with its own number.
    for (uint32_t s = 0; s < kMaxStages; ++s) {
        uint32_t* t = stage_states_[s];
        t[tss::kColorOp] = s == 0 ? top::kModulate : top::kDisable;
        t[tss::kAlphaOp] = s == 0 ? top::kSelectArg1 : top::kDisable;
        t[tss::kColorArg1] = t[tss::kAlphaArg1] = ta::kTexture;
        t[tss::kColorArg2] = t[tss::kAlphaArg2] = ta::kCurrent;
        t[tss::kColorArg0] = t[tss::kAlphaArg0] = t[tss::kResultArg] = ta::kCurrent;
        t[tss::kTexCoordIndex] = s;
    }
    std::memset(sampler_states_, 0, sizeof sampler_states_);
    for (uint32_t s = 0; s < kMaxSamplers; ++s) {
        uint32_t* t = sampler_states_[s];
        t[ss::kAddressU] = t[ss::kAddressV] = t[ss::kAddressW] = address::kWrap;
        t[ss::kMagFilter] = t[ss::kMinFilter] = filter::kPoint;
        t[ss::kMipFilter] = filter::kNone;
        t[ss::kMaxAnisotropy] = 1;
    }
    for (auto& t : textures_) t.reset();
    MatrixIdentity(&world_);
    MatrixIdentity(&view_);
    MatrixIdentity(&projection_);
    for (auto& m : texture_transforms_) MatrixIdentity(&m);
    // Viewport and scissor cover the whole target, with the full depth range from 0 to 1.
    viewport_ = {0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
    scissor_ = {0, 0, static_cast<int32_t>(TargetWidth()), static_cast<int32_t>(TargetHeight())};
    std::memset(clip_planes_, 0, sizeof clip_planes_);
    lights_.clear();
    material_ = Material{};
    fvf_ = 0;
    stream_.reset();
    stream_offset_ = stream_stride_ = 0;
    indices_.reset();
}

// Gives 0 when no target is bound, so callers need no null check of their own.
uint32_t Device::TargetWidth() const {
    return render_target_ ? render_target_->width() : 0;
}
uint32_t Device::TargetHeight() const {
    return render_target_ ? render_target_->height() : 0;
}

// Remembers default-pool resources so that Reset can tell whether any are still held. The pointers
// are weak: tracking does not keep a resource alive. Expired entries are dropped at each addition,
// so the list does not grow with every resource ever made.
void Device::Track(const std::shared_ptr<Resource>& r) {
    if (r->pool() != Pool::Default) return;
    std::erase_if(default_pool_, [](const std::weak_ptr<Resource>& w) { return w.expired(); });
    default_pool_.push_back(r);
}

// ---- lifecycle ------------------------------------------------------------------------

Result Device::TestCooperativeLevel() const {
    // Lost means a reset is refused for now, NotReset that one is needed and may be tried. Reset
    // moves the state to Ok when it succeeds and to NotReset when it fails.
    switch (core_->cooperative) {
        case DeviceCore::Cooperative::Lost:
            return kDeviceLost;
        case DeviceCore::Cooperative::NotReset:
            return kDeviceNotReset;
        default:
            return kOk;
    }
}

// Replaces the back buffer and clears all state. A lost device is refused before anything is
// touched. Past that check the bindings are gone even if the reset then fails, so the caller has
// to bind its textures, buffers and targets again in either case.
Result Device::Reset(PresentParameters* params) {
    if (core_->cooperative == DeviceCore::Cooperative::Lost) return kDeviceLost;
    // The device's own bindings do not count as held.
    for (auto& t : textures_) t.reset();
    stream_.reset();
    indices_.reset();
    // A render target or depth surface made by the caller belongs to the default pool, and while
    // bound it would count as held. Going back to the device's own surfaces drops that reference.
    render_target_ = back_buffer_;
    depth_stencil_ = auto_depth_;
    // Entries expire when their last owner lets go, including the bindings released just above, so
    // this sweep must follow them. What is left is held by somebody else.
    std::erase_if(default_pool_, [](const std::weak_ptr<Resource>& w) { return w.expired(); });
    if (!default_pool_.empty()) {
        Say("Device::Reset: " + std::to_string(default_pool_.size()) +
            " default-pool resources are still held; release them before a reset");
        core_->cooperative = DeviceCore::Cooperative::NotReset;
        return kInvalidCall;
    }
    // Makes the given number of resets fail on demand: with a value of 2, two calls return
    // kNotAvailable and the third goes through. Calls refused above for held resources do not use
    // up the count.
    if (failing_resets_ > 0) {
        --failing_resets_;
        core_->cooperative = DeviceCore::Cooperative::NotReset;
        return kNotAvailable;
    }
    // Without parameters the stored ones are used again, including the sizes that MakeBackBuffer
    // filled in earlier.
    if (params) params_ = *params;
    if (!MakeBackBuffer()) {
        core_->cooperative = DeviceCore::Cooperative::NotReset;
        return kNotAvailable;
    }
    if (params) *params = params_;
    SetDefaultStates();
    core_->cooperative = DeviceCore::Cooperative::Ok;
    return kOk;
}

// Points the device at another window and keeps the context. Each stored handle changes only if it
// named the old window, so a focus window that differs from the device window stays as it is. A
// device drawing to its own hidden window is left alone, because the destructor must still find
// that window.
void Device::FollowWindow(WindowHandle window) {
    if (!core_ || !window || core_->own_window || window == core_->window) return;
    if (focus_ == core_->window) focus_ = window;
    if (params_.device_window == core_->window) params_.device_window = window;
    core_->window = static_cast<SDL_Window*>(window);
}

// Copies the back buffer to the window, scaled to fit, and swaps. The source, destination and
// dirty arguments are ignored, so it is always the whole picture that is shown.
Result Device::Present(const Rect* /*source*/, const Rect* /*dest*/, WindowHandle window,
                       const void* /*dirty*/) {
    // A device waiting for a reset also answers kDeviceLost here; TestCooperativeLevel is the call
    // that tells the two conditions apart.
    if (core_->cooperative != DeviceCore::Cooperative::Ok) return kDeviceLost;
    SDL_Window* target = window ? static_cast<SDL_Window*>(window) : core_->window;
    // Slot 0 is the side a blit reads from, slot 1 the side it writes to; StretchRect uses both.
    if (!AttachCopy(*core_, 0, back_buffer_->gl_texture(), GL_TEXTURE_2D, 0, false)) return kFail;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(target, &dw, &dh);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    // The scissor test cuts both the clear and the blit, and the colour mask filters the clear.
    // Values left from the last draw would leave old pixels in the window.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The blit turns the picture over through its swapped y bounds. In a window 1080 high with the
    // picture placed at y 60 and 960 high, the destination runs from 1080 - 60 = 1020 down to 1020
    // - 960 = 60.
    const int bw = static_cast<int>(back_buffer_->width()), bh = static_cast<int>(back_buffer_->height());
    // The picture keeps its shape in a window of another one (full screen on a 16:10
    // or 4:3 screen, a maximised window): black bars around it.
    const PictureFit fit = FitPicture(bw, bh, dw, dh);
    // The bars need painting only if the picture leaves part of the window uncovered. The clear
    // colour in force is saved and put back around it.
    if (fit.width != dw || fit.height != dh) {
        GLfloat clear[4] = {0, 0, 0, 0};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
    }
    // Our rows run top first; the window's run bottom first.
    glBlitFramebuffer(0, 0, bw, bh, fit.x, dh - fit.y, fit.x + fit.width, dh - fit.y - fit.height,
                      GL_COLOR_BUFFER_BIT, (bw == fit.width && bh == fit.height) ? GL_NEAREST : GL_LINEAR);
    if (target == core_->window) SDL_GL_SwapWindow(target);
    // Later code expects the draw framebuffer to be bound. The dirty flag has its attachments set
    // up again, since the bindings were changed here.
    glBindFramebuffer(GL_FRAMEBUFFER, core_->draw_fbo);
    fbo_dirty_ = true;
    // The counters run on for the device's whole life, so a frame's figures are the difference
    // from the snapshot taken at the previous Present. The snapshot must be renewed after the
    // subtraction, or the difference would be zero.
    core_->last_frame = CountersSince(core_->counters, core_->at_last_present);
    core_->at_last_present = core_->counters;
    return kOk;
}

// In full screen the window covers the desktop without changing its mode, so the answer comes from
// the back buffer's parameters, the mode the caller asked for. In a window it is the adapter's
// real mode.
Result Device::GetDisplayMode(uint32_t /*swap_chain*/, DisplayMode* out) const {
    if (!out) return kInvalidCall;
    if (params_.windowed) return d3d_->GetAdapterDisplayMode(adapter_, out);
    *out = {params_.back_buffer_width, params_.back_buffer_height, params_.fullscreen_refresh_rate,
            params_.back_buffer_format};
    return kOk;
}

// Turns the driver's figures into total and free bytes for one kind of memory, and returns false
// if they say nothing about it. The NVX figures go before the ATI ones, which give no total, so it
// stays 0. For texture memory with 8 GiB dedicated, 12 GiB in total and 6 GiB available, free is 6
// + (12 - 8) = 10 GiB, capped at 12.
bool VideoMemoryFromDriver(uint32_t caps, const driver_memory_t& driver, uint64_t* total, uint64_t* free) {
    // Drivers report KiB, and a negative figure means unknown. Both that and zero become 0, so a
    // negative number never turns into a huge unsigned one; 4 KiB gives 4096.
    const auto bytes = [](int64_t kib) { return kib > 0 ? static_cast<uint64_t>(kib) << 10 : 0; };
    const bool nvx = driver.dedicated_kib >= 0 && driver.total_available_kib >= 0;
    const bool ati = driver.texture_free_kib[0] >= 0;
    *total = *free = 0;
    // Tested first, so a request with both the non-local and the local bit is answered for shared
    // memory.
    if (caps & kVideoMemoryNonLocal) {
        // Memory shared with the system: what is available beyond the card's own.
        if (nvx) *total = bytes(driver.total_available_kib - driver.dedicated_kib);
        // Only the ATI figures tell how much shared memory is free: entry 2 is the auxiliary
        // memory, entry 0 the card's own. With NVX alone the result counts as known although free
        // stays 0.
        if (ati) *free = bytes(driver.texture_free_kib[2]);
        return nvx || (ati && driver.texture_free_kib[2] >= 0);
    }
    if (caps & kVideoMemoryLocal) {
        if (nvx) {
            *total = bytes(driver.dedicated_kib);
            *free = bytes(std::min(driver.current_available_kib, driver.dedicated_kib));
        } else if (ati) {
            *free = bytes(driver.texture_free_kib[0]);
        }
        return nvx || ati;
    }
    // Video and texture memory: everything the card can hold textures in.
    if (nvx) {
        *total = bytes(driver.total_available_kib);
        *free = bytes(driver.current_available_kib + (driver.total_available_kib - driver.dedicated_kib));
        *free = std::min(*free, *total);
    } else if (ati) {
        *free = bytes(driver.texture_free_kib[0]);
    }
    return nvx || ati;
}

namespace {

// Asks the driver through whichever of the two extensions it has; a figure without its extension
// keeps the struct's initial value. A current context is needed.
driver_memory_t QueryDriverMemory() {
    driver_memory_t driver;
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint value = -1;
        glGetIntegerv(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, &value);
        driver.dedicated_kib = value;
        // Set back before each query: one that fails leaves the variable untouched, and the
        // previous figure would pass for the new one.
        value = -1;
        glGetIntegerv(GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX, &value);
        driver.total_available_kib = value;
        value = -1;
        glGetIntegerv(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, &value);
        driver.current_available_kib = value;
    }
    if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
        GLint values[4] = {-1, -1, -1, -1};
        glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, values);
        for (int i = 0; i < 4; ++i) driver.texture_free_kib[i] = values[i];
    }
    return driver;
}

}  // namespace

uint32_t Device::GetAvailableTextureMem() const {
    // What the driver says is free for textures; a fixed 512 MiB where it says nothing.
    uint64_t total = 0, free = 0;
    // The result has only 32 bits, and 4 GiB cast down would become 0, so larger amounts are
    // capped at 0xFFF00000, which is 4095 MiB. A driver that reports exactly 0 free also gets the
    // fixed answer.
    if (VideoMemoryFromDriver(kVideoMemoryTexture, QueryDriverMemory(), &total, &free) && free > 0)
        return static_cast<uint32_t>(std::min<uint64_t>(free, 0xFFF00000u));
    return 512u << 20;
}

// Either pointer may be null. Both values are written even when the driver knows nothing, as
// zeros, so the return value is what tells unknown from empty.
Result Device::GetVideoMemory(uint32_t caps, uint64_t* total, uint64_t* free) const {
    uint64_t t = 0, f = 0;
    const bool known = VideoMemoryFromDriver(caps, QueryDriverMemory(), &t, &f);
    if (total) *total = t;
    if (free) *free = f;
    return known ? kOk : kNotAvailable;
}

// Starts from the adapter's capabilities and replaces what the live context knows better.
Result Device::GetDeviceCaps(Caps* out) const {
    const Result r = d3d_->GetDeviceCaps(adapter_, type_, out);
    if (Succeeded(r)) {
        // The multiply-add bit is added before the override is applied, and the override replaces
        // the whole field. A set override therefore decides this bit too.
        if (core_->has_combine3) out->texture_op_caps |= kTextureOpCapsMultiplyAdd;
        if (raster_caps_override_) out->raster_caps = *raster_caps_override_;
        if (texture_op_caps_override_) out->texture_op_caps = *texture_op_caps_override_;
        out->max_texture_width = out->max_texture_height = static_cast<uint32_t>(core_->max_texture_size);
        out->max_anisotropy = static_cast<uint32_t>(core_->max_anisotropy);
        out->max_simultaneous_textures = out->max_texture_blend_stages =
            static_cast<uint32_t>(core_->max_units);
    }
    return r;
}

bool DrawsInSoftware(const Device& device) {
    return device.core()->draws_in_software;
}

// ---- resources --------------------------------------------------------------------------

Result Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                             Pool pool, std::shared_ptr<Texture>* out) {
    // The output is emptied before the first check that can fail, so after an error the caller
    // holds null and not an earlier texture. The other creation methods do the same.
    if (!out) return kInvalidCall;
    out->reset();
    const uint32_t max = static_cast<uint32_t>(core_->max_texture_size);
    if (width == 0 || height == 0 || width > max || height > max) return kInvalidCall;
    // Targets exist only in the default pool, which is the one Track watches for Reset.
    if ((usage & (kUsageRenderTarget | kUsageDepthStencil)) && pool != Pool::Default) return kInvalidCall;
    GLint internal;
    // Default and managed textures live in OpenGL and need a format it can store. The other pools
    // exist in memory only, where it is enough that the pixels can be converted to and from ARGB.
    const bool gl_pool = pool == Pool::Default || pool == Pool::Managed;
    if (gl_pool ? !GlInternalFormat(format, &internal) : !FormatConvertible(format)) return kInvalidCall;
    // The check above lets a managed texture through if OpenGL knows the format. This one also
    // asks for a conversion, so that outside the default pool no ordinary texture has pixels that
    // cannot be converted.
    if (!(usage & (kUsageRenderTarget | kUsageDepthStencil)) && !FormatConvertible(format) &&
        pool != Pool::Default)
        return kInvalidCall;
    const uint32_t full = FullChain(width, height);
    // Automatic mipmaps always take the full chain, whatever number was asked for. Otherwise 0
    // means the full chain and a larger number is cut to it: for 256x256, both 0 and 20 give 9
    // levels while 3 stays 3.
    if (usage & kUsageAutoGenMipMap) levels = full;
    levels = (levels == 0 || levels > full) ? full : levels;
    auto t = std::make_shared<Texture>(core_, width, height, levels, usage, format, pool);
    if (!t->valid()) return kOutOfMemory;
    Track(t);
    *out = std::move(t);
    return kOk;
}

// Follows CreateTexture with one edge length for all faces. Here an OpenGL format is required in
// each pool, and depth formats are refused.
Result Device::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool,
                                 std::shared_ptr<CubeTexture>* out) {
    if (!out) return kInvalidCall;
    out->reset();
    if (edge == 0 || edge > static_cast<uint32_t>(core_->max_texture_size)) return kInvalidCall;
    if ((usage & kUsageRenderTarget) && pool != Pool::Default) return kInvalidCall;
    GLint internal;
    if (!GlInternalFormat(format, &internal) || IsDepthFormat(format)) return kInvalidCall;
    const uint32_t full = FullChain(edge, edge);
    levels = (levels == 0 || levels > full) ? full : levels;
    auto t = std::make_shared<CubeTexture>(core_, edge, levels, usage, format, pool);
    if (!t->valid()) return kOutOfMemory;
    Track(t);
    *out = std::move(t);
    return kOk;
}

// Managed surfaces are refused, and the format must be convertible. The usage is 0, so
// SetRenderTarget will not accept the result; it can be filled, copied and locked.
Result Device::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                           std::shared_ptr<Surface>* out) {
    if (!out) return kInvalidCall;
    out->reset();
    if (width == 0 || height == 0 || pool == Pool::Managed || !FormatConvertible(format)) return kInvalidCall;
    auto s = std::make_shared<Surface>(core_, width, height, format, pool, 0);
    if (!s->valid()) return kOutOfMemory;
    Track(s);
    *out = std::move(s);
    return kOk;
}

// The multisample, quality and lockable arguments are ignored. The surface goes to the default
// pool, so the caller must release it before a Reset.
Result Device::CreateRenderTarget(uint32_t width, uint32_t height, Format format, uint32_t /*multisample*/,
                                  uint32_t /*quality*/, bool /*lockable*/, std::shared_ptr<Surface>* out) {
    if (!out) return kInvalidCall;
    out->reset();
    if (width == 0 || height == 0 || IsDepthFormat(format)) return kInvalidCall;
    auto s = std::make_shared<Surface>(core_, width, height, format, Pool::Default, kUsageRenderTarget);
    if (!s->valid()) return kInvalidCall;
    Track(s);
    *out = std::move(s);
    return kOk;
}

// The counterpart of CreateRenderTarget: it takes depth formats only, and those are the only ones
// SetDepthStencilSurface accepts. The two checks keep colour and depth surfaces apart from
// creation on.
Result Device::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                         uint32_t /*multisample*/, uint32_t /*quality*/, bool /*discard*/,
                                         std::shared_ptr<Surface>* out) {
    if (!out) return kInvalidCall;
    out->reset();
    if (width == 0 || height == 0 || !IsDepthFormat(format)) return kInvalidCall;
    auto s = std::make_shared<Surface>(core_, width, height, format, Pool::Default, kUsageDepthStencil);
    if (!s->valid()) return kInvalidCall;
    Track(s);
    *out = std::move(s);
    return kOk;
}

Result Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                  std::shared_ptr<VertexBuffer>* out) {
    if (!out) return kInvalidCall;
    out->reset();
    if (length == 0) return kInvalidCall;
    auto b = std::make_shared<VertexBuffer>(core_, length, usage, fvf, pool);
    Track(b);
    *out = std::move(b);
    return kOk;
}

// Indices are 16 or 32 bits wide; any other format is refused here, so drawing has just two cases
// to handle.
Result Device::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                 std::shared_ptr<IndexBuffer>* out) {
    if (!out) return kInvalidCall;
    out->reset();
    if (length == 0 || (format != Format::Index16 && format != Format::Index32)) return kInvalidCall;
    auto b = std::make_shared<IndexBuffer>(core_, length, usage, format, pool);
    Track(b);
    *out = std::move(b);
    return kOk;
}

// ---- surfaces -----------------------------------------------------------------------------

Result Device::GetBackBuffer(uint32_t /*swap_chain*/, uint32_t index, std::shared_ptr<Surface>* out) const {
    if (!out || index != 0) return kInvalidCall;
    *out = back_buffer_;
    return kOk;
}

// There is one target slot and it cannot be emptied: null is refused, unlike for the depth
// surface. The surface must have been made as a colour target.
Result Device::SetRenderTarget(uint32_t index, std::shared_ptr<Surface> surface) {
    if (index != 0 || !surface || !(surface->usage() & kUsageRenderTarget) || surface->is_depth())
        return kInvalidCall;
    // The comparison has to come before the move, which empties the argument.
    if (render_target_ != surface) ++core_->counters.target_switches;
    render_target_ = std::move(surface);
    fbo_dirty_ = true;
    // A new target resets viewport and scissor to its full size, so a caller wanting a smaller
    // viewport must set it after the target and not before. Setting the same target again resets
    // them as well.
    viewport_ = {0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
    scissor_ = {0, 0, static_cast<int32_t>(TargetWidth()), static_cast<int32_t>(TargetHeight())};
    return kOk;
}

Result Device::GetRenderTarget(uint32_t index, std::shared_ptr<Surface>* out) const {
    if (!out || index != 0) return kInvalidCall;
    *out = render_target_;
    return kOk;
}

// Null is allowed and takes the depth surface away; Clear then drops its depth and stencil flags.
Result Device::SetDepthStencilSurface(std::shared_ptr<Surface> surface) {
    if (surface && !surface->is_depth()) return kInvalidCall;
    if (depth_stencil_ != surface) ++core_->counters.target_switches;
    depth_stencil_ = std::move(surface);
    fbo_dirty_ = true;
    return kOk;
}

Result Device::GetDepthStencilSurface(std::shared_ptr<Surface>* out) const {
    // The members of read_failures_ make chosen getters fail on demand, while the matching setters
    // work as usual.
    if (!out || read_failures_.depth_stencil_surface) return kInvalidCall;
    *out = depth_stencil_;
    // With nothing bound the caller gets both a null surface and kNotAvailable.
    return depth_stencil_ ? kOk : kNotAvailable;
}

namespace {

// Copies ARGB pixels between two surfaces through their locks.
bool ReadSurface(Surface* s, const Rect& r, std::vector<uint32_t>* out) {
    if (!FormatConvertible(s->format())) return false;
    LockedRect lr;
    if (Failed(s->LockRect(&lr, &r, kLockReadOnly))) return false;
    const uint32_t w = static_cast<uint32_t>(r.right - r.left), h = static_cast<uint32_t>(r.bottom - r.top);
    // The output is packed without gaps while the locked rows are lr.pitch bytes apart, so the
    // rows are converted one by one. lr.bits points at the rectangle's first pixel, not the
    // surface's.
    out->resize(size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y)
        ToArgb(s->format(), static_cast<uint8_t*>(lr.bits) + size_t{y} * lr.pitch,
               out->data() + size_t{y} * w, w);
    s->UnlockRect();
    return true;
}

// The reverse of ReadSurface. The rectangle must lie inside the surface, and pixels must hold its
// width times its height.
bool WriteSurface(Surface* s, const Rect& r, const std::vector<uint32_t>& pixels) {
    if (!FormatConvertible(s->format())) return false;
    // The old contents may be discarded only if each pixel is about to be replaced. A partial
    // write must keep what surrounds the rectangle.
    const bool whole = r.left == 0 && r.top == 0 && r.right == static_cast<int32_t>(s->width()) &&
                       r.bottom == static_cast<int32_t>(s->height());
    LockedRect lr;
    if (Failed(s->LockRect(&lr, &r, whole ? kLockDiscard : 0))) return false;
    const uint32_t w = static_cast<uint32_t>(r.right - r.left), h = static_cast<uint32_t>(r.bottom - r.top);
    for (uint32_t y = 0; y < h; ++y)
        FromArgb(s->format(), pixels.data() + size_t{y} * w,
                 static_cast<uint8_t*>(lr.bits) + size_t{y} * lr.pitch, w);
    s->UnlockRect();
    return true;
}

// Despite cutting nothing, this is the bounds check for all rectangles here: null means the whole
// surface, and one that is empty or reaches outside is refused. On a 64x64 surface a rectangle
// from 60 to 70 fails and is not shortened to 64. The output is written only on success.
bool ClipRect(const Rect* in, uint32_t w, uint32_t h, Rect* out) {
    Rect r{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    if (in) {
        if (in->left < 0 || in->top < 0 || in->right > r.right || in->bottom > r.bottom ||
            in->left >= in->right || in->top >= in->bottom)
            return false;
        r = *in;
    }
    *out = r;
    return true;
}

}  // namespace

// Copies without scaling between surfaces of the same format, in memory by way of ARGB, so neither
// surface needs an OpenGL texture of its own for this path.
Result Device::UpdateSurface(Surface* source, const Rect* source_rect, Surface* dest,
                             const int32_t* dest_point) {
    if (!source || !dest || source->format() != dest->format()) return kInvalidCall;
    Rect sr;
    if (!ClipRect(source_rect, source->width(), source->height(), &sr)) return kInvalidCall;
    const int32_t dx = dest_point ? dest_point[0] : 0, dy = dest_point ? dest_point[1] : 0;
    // The destination takes its size from the source: the rectangle 8,8 to 24,24 placed at point
    // 4,0 becomes 4,0 to 20,16. It is then only checked against the destination; the copy in check
    // is not used.
    const Rect dr{dx, dy, dx + sr.right - sr.left, dy + sr.bottom - sr.top};
    Rect check;
    if (!ClipRect(&dr, dest->width(), dest->height(), &check)) return kInvalidCall;
    std::vector<uint32_t> pixels;
    if (!ReadSurface(source, sr, &pixels) || !WriteSurface(dest, dr, pixels)) return kInvalidCall;
    return kOk;
}

// Copies and scales on the OpenGL side, so both surfaces need a texture there, and colour cannot
// be mixed with depth.
Result Device::StretchRect(Surface* source, const Rect* source_rect, Surface* dest, const Rect* dest_rect,
                           uint32_t filter) {
    if (!source || !dest) return kInvalidCall;
    Rect sr, dr;
    if (!ClipRect(source_rect, source->width(), source->height(), &sr) ||
        !ClipRect(dest_rect, dest->width(), dest->height(), &dr))
        return kInvalidCall;
    if (!source->gl_texture() || !dest->gl_texture() || source->is_depth() != dest->is_depth())
        return kInvalidCall;
    const bool depth = source->is_depth();
    // If either side cannot be attached, the draw framebuffer is bound again before leaving,
    // because the attempt may have changed the binding.
    if (!AttachCopy(*core_, 0, source->gl_texture(), source->gl_target(), source->gl_level(), depth) ||
        !AttachCopy(*core_, 1, dest->gl_texture(), dest->gl_target(), dest->gl_level(), depth)) {
        glBindFramebuffer(GL_FRAMEBUFFER, core_->draw_fbo);
        return kInvalidCall;
    }
    // The scissor test would cut the blit to the rectangle of the last draw.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Equal sizes map pixel to pixel, so the nearest filter gives an exact copy. Depth and stencil
    // must use it at any size, because OpenGL refuses to blit them with the linear one.
    const bool same =
        (sr.right - sr.left) == (dr.right - dr.left) && (sr.bottom - sr.top) == (dr.bottom - dr.top);
    glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom,
                      depth ? (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT) : GL_COLOR_BUFFER_BIT,
                      (depth || same || filter <= filter::kPoint) ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, core_->draw_fbo);
    fbo_dirty_ = true;
    return kOk;
}

Result Device::ColorFill(Surface* surface, const Rect* rect, uint32_t argb) {
    if (!surface) return kInvalidCall;
    Rect r;
    if (!ClipRect(rect, surface->width(), surface->height(), &r)) return kInvalidCall;
    const FillRect fill{r, argb};
    return ColorFills(surface, &fill, 1);
}

// Fills several rectangles in one of three ways: through locks, in memory followed by one upload,
// or with OpenGL clears. In each the fills apply in order, so a later one wins where two overlap.
// Bad rectangles are skipped, and the call fails for them only if none is left.
Result Device::ColorFills(Surface* surface, const FillRect* fills, uint32_t count) {
    if (!surface || (count != 0 && !fills)) return kInvalidCall;
    std::vector<FillRect> made;
    made.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        FillRect f = fills[i];
        if (ClipRect(&fills[i].rect, surface->width(), surface->height(), &f.rect)) made.push_back(f);
    }
    if (made.empty()) return count == 0 ? kOk : kInvalidCall;
    core_->counters.clears += made.size();
    // A managed surface keeps a memory copy, which must change with it.
    if (!surface->gl_texture() || surface->is_depth() || surface->pool() != Pool::Default) {
        bool ok = true;
        for (const FillRect& f : made) {
            const Rect& r = f.rect;
            const uint32_t w = static_cast<uint32_t>(r.right - r.left),
                           h = static_cast<uint32_t>(r.bottom - r.top);
            // WriteSurface stands to the left of the && so that it still runs after an earlier
            // fill has failed; the other way round, the first failure would skip the rest.
            ok = WriteSurface(surface, r, std::vector<uint32_t>(size_t{w} * h, f.argb)) && ok;
        }
        return ok ? kOk : kInvalidCall;
    }
    GLint internal = 0;
    if (core_->draws_in_software && made.size() > 1 && GlInternalFormat(surface->format(), &internal) &&
        (internal == GL_RGBA8 || internal == GL_RGB8)) {
        // Eight bits a channel hold a clear's colour exactly, so the fills are made in
        // memory and sent at once: a renderer in software pays for each clear as for a
        // draw. What lies under the fills is read back unless one of them covers it,
        // which would stall a GPU's pipeline: a GPU clears one by one.
        Rect box = made[0].rect;
        // The box grows to enclose all the fills; it is the area that will be uploaded.
        for (const FillRect& f : made) {
            box.left = std::min(box.left, f.rect.left), box.top = std::min(box.top, f.rect.top);
            box.right = std::max(box.right, f.rect.right), box.bottom = std::max(box.bottom, f.rect.bottom);
        }
        const auto covers = [&](const FillRect& f) {
            return f.rect.left == box.left && f.rect.top == box.top && f.rect.right == box.right &&
                   f.rect.bottom == box.bottom;
        };
        // Searches from the end for the last fill that covers the whole box and leaves its index
        // plus one, or 0 if there is none. With three fills of which the second covers the box,
        // first is 2 and painting starts at index 1, since whatever came before is hidden.
        size_t first = made.size();
        while (first > 0 && !covers(made[first - 1])) --first;
        const uint32_t w = static_cast<uint32_t>(box.right - box.left),
                       h = static_cast<uint32_t>(box.bottom - box.top);
        std::vector<uint32_t> picture(size_t{w} * h);
        const GLenum target = surface->gl_target();
        // With no covering fill, the gaps between the rectangles must keep their pixels, so the
        // picture starts from what the texture holds.
        if (first == 0 &&
            !ReadArgb(*core_, surface->gl_texture(), target, surface->gl_level(), box, picture.data()))
            return kInvalidCall;
        for (size_t i = first == 0 ? 0 : first - 1; i < made.size(); ++i) {
            const Rect& r = made[i].rect;
            for (int32_t y = r.top; y < r.bottom; ++y) {
                // Positions are relative to the box. For a box at 10,20 that is 30 wide, a fill
                // starting at x 15 begins its row y 22 at 2 * 30 + 5 = 65.
                uint32_t* row = picture.data() + size_t(y - box.top) * w + size_t(r.left - box.left);
                std::fill(row, row + (r.right - r.left), made[i].argb);
            }
        }
        // A texture is bound by its kind but written by image: for a cube map the binding target
        // is the cube, while the surface's own target names one face.
        UploadArgb(*core_, surface->gl_texture(),
                   target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, target, surface->gl_level(),
                   box, picture.data());
        return kOk;
    }
    if (!AttachCopy(*core_, 1, surface->gl_texture(), surface->gl_target(), surface->gl_level(), false)) {
        glBindFramebuffer(GL_FRAMEBUFFER, core_->draw_fbo);
        return kInvalidCall;
    }
    for (const FillRect& f : made) {
        const Rect& r = f.rect;
        // glClear has no rectangle of its own, so the scissor supplies it. Surface rows run top
        // first in the texture, so y needs no turning over.
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Splits ARGB into channels from 0 to 1: 0x80FF0000 becomes red 1, green 0, blue 0 and
        // alpha 128/255, about 0.5.
        glClearColor(((f.argb >> 16) & 0xFF) / 255.0f, ((f.argb >> 8) & 0xFF) / 255.0f,
                     (f.argb & 0xFF) / 255.0f, (f.argb >> 24) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, core_->draw_fbo);
    fbo_dirty_ = true;
    return kOk;
}

// ---- frame ------------------------------------------------------------------------------------

Result Device::BeginScene() {
    // A scene needs no work here. Begin and end succeed without being paired or counted, so no
    // other method may rely on them having been called.
    return kOk;
}
Result Device::EndScene() {
    return kOk;
}

// Clears within the viewport, and within the scissor rectangle too if that test is on. The area is
// then cut further by each given rectangle.
Result Device::Clear(uint32_t rect_count, const Rect* rects, uint32_t flags, uint32_t argb, float z,
                     uint32_t stencil) {
    if (!render_target_) return kInvalidCall;
    // The target must be attached before the clears, because SetRenderTarget only stores the
    // surface and marks the framebuffer dirty.
    BindFramebuffer();
    Rect area{static_cast<int32_t>(viewport_.x), static_cast<int32_t>(viewport_.y),
              static_cast<int32_t>(viewport_.x + viewport_.width),
              static_cast<int32_t>(viewport_.y + viewport_.height)};
    if (render_states_[rs::kScissorTestEnable]) {
        area.left = std::max(area.left, scissor_.left);
        area.top = std::max(area.top, scissor_.top);
        area.right = std::min(area.right, scissor_.right);
        area.bottom = std::min(area.bottom, scissor_.bottom);
    }
    GLbitfield bits = 0;
    if (flags & kClearTarget) bits |= GL_COLOR_BUFFER_BIT;
    // Without a depth surface the depth and stencil flags are dropped, and the colour is still
    // cleared. If nothing remains the call succeeds and does nothing.
    if ((flags & kClearZBuffer) && depth_stencil_) bits |= GL_DEPTH_BUFFER_BIT;
    if ((flags & kClearStencil) && depth_stencil_) bits |= GL_STENCIL_BUFFER_BIT;
    if (!bits) return kOk;
    // glClear obeys the write masks, so ones left closed by a draw would hold the clear back. They
    // stay open afterwards, which differs from what the render states may say.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                 (argb >> 24) / 255.0f);
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glClearStencil(static_cast<GLint>(stencil));
    glEnable(GL_SCISSOR_TEST);
    // Cuts one rectangle to the area and clears it. With a viewport from 0 to 640, a rectangle
    // from 600 to 700 clears a width of 40. An empty cut is skipped, because glScissor refuses
    // negative sizes, and it is not counted.
    const auto clear_in = [&](const Rect& r) {
        const int32_t l = std::max(r.left, area.left), t = std::max(r.top, area.top);
        const int32_t rr = std::min(r.right, area.right), b = std::min(r.bottom, area.bottom);
        if (rr <= l || b <= t) return;
        glScissor(l, t, rr - l, b - t);
        glClear(bits);
        ++core_->counters.clears;
    };
    if (rect_count == 0 || !rects) {
        clear_in(area);
    } else {
        for (uint32_t i = 0; i < rect_count; ++i) clear_in(rects[i]);
    }
    return kOk;
}

// ---- states ---------------------------------------------------------------------------------

// Counts a state set: to a new value, or again to the one it had.
void CountStateSet(DeviceCore& core, bool changed) {
    if (changed)
        ++core.counters.state_changes;
    else
        ++core.counters.redundant_states;
}

// The reference is into the device's core, so the figures change at the next Present; copy them to
// keep a frame's numbers.
const frame_counters_t& LastFrameCounters(const Device& device) {
    return device.core()->last_frame;
}

// Only stores the value; no OpenGL call is made here, and the value itself is not checked.
Result Device::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= rs::kCount) return kInvalidCall;
    // The comparison must read the table before the new value is stored, or every set would count
    // as redundant. The other counted setters keep this order.
    CountStateSet(*core_, render_states_[state] != value);
    render_states_[state] = value;
    return kOk;
}

Result Device::GetRenderState(uint32_t state, uint32_t* value) const {
    // States listed in read_failures_ refuse to be read but can still be set.
    if (state >= rs::kCount || !value || read_failures_.render_states.count(state)) return kInvalidCall;
    *value = render_states_[state];
    return kOk;
}

Result Device::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= kMaxStages || type >= tss::kCount) return kInvalidCall;
    CountStateSet(*core_, stage_states_[stage][type] != value);
    stage_states_[stage][type] = value;
    return kOk;
}

Result Device::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const {
    if (stage >= kMaxStages || type >= tss::kCount || !value) return kInvalidCall;
    *value = stage_states_[stage][type];
    return kOk;
}

Result Device::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    if (sampler >= kMaxSamplers || type >= ss::kCount) return kInvalidCall;
    CountStateSet(*core_, sampler_states_[sampler][type] != value);
    sampler_states_[sampler][type] = value;
    return kOk;
}

Result Device::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const {
    if (sampler >= kMaxSamplers || type >= ss::kCount || !value) return kInvalidCall;
    *value = sampler_states_[sampler][type];
    return kOk;
}

Result Device::SetTexture(uint32_t stage, std::shared_ptr<BaseTexture> texture) {
    // Textures are bound per sampler, so the limit is kMaxSamplers here but kMaxStages for the
    // stage states.
    if (stage >= kMaxSamplers) return kInvalidCall;
    // Compares object identity: another texture with the same picture counts as a change.
    CountStateSet(*core_, textures_[stage] != texture);
    textures_[stage] = std::move(texture);
    return kOk;
}

Result Device::GetTexture(uint32_t stage, std::shared_ptr<BaseTexture>* out) const {
    if (stage >= kMaxSamplers || !out) return kInvalidCall;
    *out = textures_[stage];
    return kOk;
}

Result Device::SetTransform(uint32_t state, const Matrix& m) {
    Matrix before;
    // GetTransform supplies the old matrix and also tells whether the state is known, so an
    // unknown one is not counted and ends in the refusal below. The comparison is by bits: 0.0
    // against -0.0 counts as a change.
    if (GetTransform(state, &before) == kOk) CountStateSet(*core_, std::memcmp(&before, &m, sizeof m) != 0);
    if (state == ts::kWorld)
        world_ = m;
    else if (state == ts::kView)
        view_ = m;
    else if (state == ts::kProjection)
        projection_ = m;
    else if (state >= ts::kTexture0 && state < ts::kTexture0 + kMaxStages)
        texture_transforms_[state - ts::kTexture0] = m;
    else
        return kInvalidCall;
    return kOk;
}

Result Device::GetTransform(uint32_t state, Matrix* out) const {
    if (!out) return kInvalidCall;
    if (state == ts::kWorld)
        *out = world_;
    else if (state == ts::kView)
        *out = view_;
    else if (state == ts::kProjection)
        *out = projection_;
    else if (state >= ts::kTexture0 && state < ts::kTexture0 + kMaxStages)
        *out = texture_transforms_[state - ts::kTexture0];
    else
        return kInvalidCall;
    return kOk;
}

// The viewport must have an area and lie inside the current target: on one 640 wide, x 600 with
// width 40 is accepted and width 41 is not. The old viewport stays in force after a refusal.
Result Device::SetViewport(const Viewport& vp) {
    if (vp.width == 0 || vp.height == 0 || vp.x + vp.width > TargetWidth() ||
        vp.y + vp.height > TargetHeight())
        return kInvalidCall;
    viewport_ = vp;
    return kOk;
}

Result Device::GetViewport(Viewport* out) const {
    if (!out || read_failures_.viewport) return kInvalidCall;
    *out = viewport_;
    return kOk;
}

// Stored as given, even if it reaches outside the target; Clear cuts it against the viewport when
// it uses it.
Result Device::SetScissorRect(const Rect& r) {
    scissor_ = r;
    return kOk;
}

Result Device::GetScissorRect(Rect* out) const {
    if (!out || read_failures_.scissor_rect) return kInvalidCall;
    *out = scissor_;
    return kOk;
}

Result Device::SetClipPlane(uint32_t index, const float plane[4]) {
    if (index >= kMaxClipPlanes || !plane) return kInvalidCall;
    // The size is taken from the table's row, because a parameter written as an array is really a
    // pointer and sizeof would give the pointer's size.
    std::memcpy(clip_planes_[index], plane, sizeof clip_planes_[index]);
    return kOk;
}

// Lights sit in a table indexed directly by number, so setting light 100 as the first makes 101
// slots. The ones between stay unset and the getters refuse them. The limit of 4096 bounds that
// growth. Setting a light again keeps its enabled flag.
Result Device::SetLight(uint32_t index, const Light& light) {
    if (index >= 4096) return kInvalidCall;
    if (lights_.size() <= index) lights_.resize(index + 1);
    lights_[index].set = true;
    lights_[index].light = light;
    return kOk;
}

Result Device::GetLight(uint32_t index, Light* out) const {
    if (!out || index >= lights_.size() || !lights_[index].set) return kInvalidCall;
    *out = lights_[index].light;
    return kOk;
}

// Disabling a light that was never set also fills its slot with the default, so GetLight succeeds
// on it afterwards.
Result Device::LightEnable(uint32_t index, bool enable) {
    if (index >= 4096) return kInvalidCall;
    if (lights_.size() <= index) lights_.resize(index + 1);
    LightSlot& slot = lights_[index];
    if (!slot.set) {
        // Enabling a light never set gives it the default: white, shining along +z.
        slot.set = true;
        slot.light = Light{};
        slot.light.diffuse = {1, 1, 1, 0};
        slot.light.direction = {0, 0, 1};
    }
    slot.enabled = enable;
    return kOk;
}

Result Device::GetLightEnable(uint32_t index, int32_t* out) const {
    if (!out || index >= lights_.size() || !lights_[index].set) return kInvalidCall;
    *out = lights_[index].enabled ? 1 : 0;
    return kOk;
}

Result Device::SetMaterial(const Material& m) {
    material_ = m;
    return kOk;
}

Result Device::GetMaterial(Material* out) const {
    if (!out) return kInvalidCall;
    *out = material_;
    return kOk;
}

Result Device::SetFVF(uint32_t fvf) {
    CountStateSet(*core_, fvf_ != fvf);
    fvf_ = fvf;
    return kOk;
}

Result Device::GetFVF(uint32_t* out) const {
    if (!out) return kInvalidCall;
    *out = fvf_;
    return kOk;
}

// There is a single stream. A null buffer unbinds it; offset and stride are stored without being
// checked against the buffer's length.
Result Device::SetStreamSource(uint32_t stream, std::shared_ptr<VertexBuffer> buffer, uint32_t offset,
                               uint32_t stride) {
    if (stream != 0) return kInvalidCall;
    stream_ = std::move(buffer);
    stream_offset_ = offset;
    stream_stride_ = stride;
    return kOk;
}

// The buffer output is required, while offset and stride may be null if the caller does not want
// them.
Result Device::GetStreamSource(uint32_t stream, std::shared_ptr<VertexBuffer>* out, uint32_t* offset,
                               uint32_t* stride) const {
    if (stream != 0 || !out) return kInvalidCall;
    *out = stream_;
    if (offset) *offset = stream_offset_;
    if (stride) *stride = stream_stride_;
    return kOk;
}

// The binding shares ownership, so the buffer lives on while bound even if the caller lets go of
// it. Reset and SetDefaultStates give it up.
Result Device::SetIndices(std::shared_ptr<IndexBuffer> buffer) {
    indices_ = std::move(buffer);
    return kOk;
}

Result Device::GetIndices(std::shared_ptr<IndexBuffer>* out) const {
    if (!out) return kInvalidCall;
    *out = indices_;
    return kOk;
}

}  // namespace platform::d3d
