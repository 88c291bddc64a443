// The adapter object: display modes, format checks, capabilities, device creation.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/d3d/device.h"
#include "platform/d3d/gl_core.h"
#include "platform/d3d/pixels.h"
#include "platform/d3d/renderer_kind.h"
#include "platform/os/debug_output.h"

namespace platform::d3d {

namespace {

// Goes by the number of bits that carry colour, which tells 15-bit from 16-bit pixels although
// both take two bytes. Every other depth, 24 and 32 bits included, counts as X8R8G8B8, so the
// result is a format that IsDisplayFormat accepts.
Format ModeFormat(uint32_t sdl_format) {
    switch (SDL_BITSPERPIXEL(sdl_format)) {
        case 15:
            return Format::X1R5G5B5;
        case 16:
            return Format::R5G6B5;
        default:
            return Format::X8R8G8B8;
    }
}

// Picture sizes a screen commonly offers. Full screen never changes the screen's
// mode: the picture is shown fitted on the desktop's, so every one of these that the
// desktop holds is a full-screen mode as good as the screen's own.
constexpr std::pair<uint32_t, uint32_t> kFittedSizes[] = {
    {800, 600},   {1024, 576},  {1024, 768},  {1152, 648},  {1280, 720},  {1280, 800},
    {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200},
    {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160}};

// Lists what SDL reports for display 0, then adds the common sizes that fit the desktop, in the
// desktop's format and refresh rate. The list is built anew on each call and is not sorted;
// EnumAdapterModes takes its indices from this order.
std::vector<DisplayMode> ListModes() {
    std::vector<DisplayMode> modes;
    // SDL returns a negative number on failure; the loop then does not run and the desktop's mode
    // below fills the list.
    const int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
        modes.push_back({static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h),
                         static_cast<uint32_t>(m.refresh_rate), ModeFormat(m.format)});
    }
    SDL_DisplayMode desktop;
    // Without a desktop size nothing bounds the fitted sizes, so only SDL's own modes are
    // returned, possibly none.
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) return modes;
    const DisplayMode shown{static_cast<uint32_t>(desktop.w), static_cast<uint32_t>(desktop.h),
                            static_cast<uint32_t>(desktop.refresh_rate), ModeFormat(desktop.format)};
    if (modes.empty()) modes.push_back(shown);
    for (const auto& [w, h] : kFittedSizes) {
        // Both sides must fit: on a 1920×1080 desktop 1280×1024 stays, while 1600×1200 is left out
        // for its height alone.
        if (w > shown.width || h > shown.height) continue;
        // The refresh rate is not compared: a size SDL already lists at another rate is not added
        // again, but one listed only in another pixel format is.
        bool listed = false;
        for (const DisplayMode& m : modes)
            listed = listed || (m.width == w && m.height == h && m.format == shown.format);
        if (!listed) modes.push_back({w, h, shown.refresh_rate, shown.format});
    }
    return modes;
}

bool IsFloatFormat(Format f) {
    return f == Format::R16F || f == Format::G16R16F || f == Format::A16B16G16R16F || f == Format::R32F ||
           f == Format::G32R32F || f == Format::A32B32G32R32F;
}

bool IsDisplayFormat(Format f) {
    return f == Format::X8R8G8B8 || f == Format::R5G6B5 || f == Format::X1R5G5B5;
}

// Display formats plus the two variants that use the spare bits for alpha; R5G6B5 has no bits to
// spare.
bool IsBackBufferFormat(Format f) {
    return IsDisplayFormat(f) || f == Format::A8R8G8B8 || f == Format::A1R5G5B5;
}

}  // namespace

// SDL counts in units of 2^20 bytes. The value is widened before the shift because 4096 << 20 is
// already 2^32, too large for 32 bits.
uint64_t PhysicalMemoryBytes() {
    const int mb = SDL_GetSystemRAM();
    return mb > 0 ? uint64_t(mb) << 20 : 0;
}

std::unique_ptr<Direct3D> Direct3D::Create() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::string text = "Direct3D::Create: video cannot start: ";
        text += SDL_GetError();
        text += "\n";
        os::DebugOutput(text.c_str());
        return nullptr;
    }
    return std::unique_ptr<Direct3D>(new Direct3D());
}

// SDL counts the starts of each subsystem, so this gives back the one start made in Create and
// leaves video running for other users.
Direct3D::~Direct3D() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

uint32_t Direct3D::GetAdapterCount() const {
    return 1;
}

// Looks for known software renderers anywhere in the text, with case mattering; a null description
// counts as hardware.
bool RendererDrawsInSoftware(const char* description) {
    if (!description) return false;
    const std::string_view name(description);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (name.find(software) != std::string_view::npos) return true;
    return false;
}

Result Direct3D::GetAdapterIdentifier(uint32_t adapter, uint32_t /*flags*/, AdapterIdentifier* out) const {
    if (adapter != 0 || !out) return kInvalidCall;
    *out = AdapterIdentifier{};
    const char* driver = SDL_GetCurrentVideoDriver();
    std::snprintf(out->driver, sizeof out->driver, "OpenGL (%s)", driver ? driver : "none");
    std::snprintf(out->device_name, sizeof out->device_name, "DISPLAY1");
    // The renderer's own words are known once a context exists.
    const bool have_context = SDL_GL_GetCurrentContext() != nullptr;
    // glGetString needs a current context, so before one exists the description falls back to
    // "OpenGL" and the version is not parsed.
    const char* renderer = have_context ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
    const char* version = have_context ? reinterpret_cast<const char*>(glGetString(GL_VERSION)) : nullptr;
    std::snprintf(out->description, sizeof out->description, "%s", renderer ? renderer : "OpenGL");
    if (version) {
        unsigned a = 0, b = 0, c = 0;
        // Parts missing from the text stay 0: "3.1 Mesa" gives 3, 1, 0. Each part then takes 16
        // bits from the top down, so 4.6.0 becomes 0x0004000600000000.
        std::sscanf(version, "%u.%u.%u", &a, &b, &c);
        out->driver_version =
            (uint64_t{a & 0xFFFF} << 48) | (uint64_t{b & 0xFFFF} << 32) | (uint64_t{c & 0xFFFF} << 16);
    }
    return kOk;
}

Result Direct3D::GetAdapterDisplayMode(uint32_t adapter, DisplayMode* out) const {
    if (adapter != 0 || !out) return kInvalidCall;
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return kNotAvailable;
    *out = {static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h), static_cast<uint32_t>(m.refresh_rate),
            ModeFormat(m.format)};
    return kOk;
}

// Must filter as EnumAdapterModes does, so that every index below this count finds a mode while
// the display setup stays the same.
uint32_t Direct3D::GetAdapterModeCount(uint32_t adapter, Format format) const {
    if (adapter != 0) return 0;
    uint32_t n = 0;
    for (const DisplayMode& m : ListModes())
        if (m.format == format) ++n;
    return n;
}

Result Direct3D::EnumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode* out) const {
    if (adapter != 0 || !out) return kInvalidCall;
    uint32_t n = 0;
    for (const DisplayMode& m : ListModes()) {
        if (m.format != format) continue;
        // Only modes of the wanted format are counted: with X8R8G8B8, R5G6B5, X8R8G8B8 listed,
        // index 1 of X8R8G8B8 is the third entry. An index past the last match ends in
        // kInvalidCall.
        if (n++ == index) {
            *out = m;
            return kOk;
        }
    }
    return kInvalidCall;
}

// The answers are fixed and ask nothing of OpenGL, so they can be had before any context exists.
// Both accepted device types get the same capabilities.
Result Direct3D::GetDeviceCaps(uint32_t adapter, DeviceType type, Caps* out) const {
    if (adapter != 0 || !out) return kInvalidCall;
    if (type != DeviceType::Hal && type != DeviceType::Reference) return kNotAvailable;
    Caps c;
    c.device_type = type;
    c.adapter = adapter;
    c.dev_caps = kDevCapsHwTransformAndLight;
    c.primitive_misc_caps = kPrimitiveMiscCapsBlendOp | kPrimitiveMiscCapsSeparateAlphaBlend;
    c.raster_caps = kRasterCapsScissorTest;
    c.texture_caps = kTextureCapsAlpha | kTextureCapsMipMap | kTextureCapsCubeMap;
    c.cursor_caps = kCursorCapsColor;
    c.max_texture_width = c.max_texture_height = 8192;
    c.max_anisotropy = 16;
    // Shader model 2.0: the field's effects ("NormalMap", "ShadowMap") are GLSL 1.20
    // programs of our own. An effect file without a program still fails to load
    // (effect.h), so its users take their fixed-function paths.
    c.vertex_shader_version = VertexShaderVersion(2, 0);
    c.pixel_shader_version = PixelShaderVersion(2, 0);
    *out = c;
    return kOk;
}

Result Direct3D::CheckDeviceType(uint32_t adapter, DeviceType type, Format display, Format back_buffer,
                                 bool windowed) const {
    if (adapter != 0) return kInvalidCall;
    if (type != DeviceType::Hal && type != DeviceType::Reference) return kNotAvailable;
    if (refused_.count(display) || refused_.count(back_buffer)) return kNotAvailable;
    if (!IsDisplayFormat(display)) return kNotAvailable;
    // An unknown back buffer format is accepted only in a window; full screen must name one.
    if (!(IsBackBufferFormat(back_buffer) || (windowed && back_buffer == Format::Unknown)))
        return kNotAvailable;
    return kOk;
}

Result Direct3D::CheckDeviceFormat(uint32_t adapter, DeviceType /*type*/, Format /*adapter_format*/,
                                   uint32_t usage, ResourceType resource, Format format) const {
    if (adapter != 0) return kInvalidCall;
    if (refused_.count(format)) return kNotAvailable;
    // The usage bits are judged first and settle the answer: depth use wins over render-target
    // use, and neither reaches the texture and surface rules below.
    if (usage & kUsageDepthStencil) return IsDepthFormat(format) ? kOk : kNotAvailable;
    if (usage & kUsageRenderTarget)
        return (IsBackBufferFormat(format) || format == Format::A4R4G4B4 || IsFloatFormat(format))
                   ? kOk
                   : kNotAvailable;
    // Like most hardware: no 24-bit pixels.
    if (format == Format::R8G8B8) return kNotAvailable;
    if (FormatConvertible(format)) return kOk;
    // Float formats that FormatConvertible does not take are still offered for textures, but not
    // for plain surfaces.
    if (IsFloatFormat(format) && resource != ResourceType::Surface) return kOk;
    return kNotAvailable;
}

Result Direct3D::CreateDevice(uint32_t adapter, DeviceType type, WindowHandle focus_window,
                              uint32_t behaviour, PresentParameters* params, std::shared_ptr<Device>* out) {
    if (!out || !params) return kInvalidCall;
    // Cleared before the other checks, so a failed call leaves the caller with an empty pointer
    // and not an earlier device.
    out->reset();
    if (adapter != 0) return kInvalidCall;
    if (type != DeviceType::Hal && type != DeviceType::Reference) return kNotAvailable;
    // The constructor is private, which rules out make_shared. The shared pointer must own the
    // device before Init runs, or shared_from_this would not work in there; if Init fails, it also
    // destroys the half-made device.
    std::shared_ptr<Device> device(new Device());
    // The device gets this object as a plain pointer and does not keep it alive.
    if (!device->Init(this, adapter, type, focus_window, behaviour, params)) return kNotAvailable;
    *out = std::move(device);
    return kOk;
}

}  // namespace platform::d3d
