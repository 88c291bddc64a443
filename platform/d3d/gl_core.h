// Inside the layer only: the OpenGL context shared by a device and its
// resources, and the mapping of formats to OpenGL.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

#include "platform/d3d/counters.h"
#include "platform/d3d/types.h"

struct SDL_Window;

namespace platform::d3d {

struct DeviceCore {
    SDL_Window* window = nullptr;
    bool own_window = false;  // made by the device (no window was given)
    void* context = nullptr;  // SDL_GLContext
    bool alive = false;       // false once the context is gone: resources then free no GL names
    GLuint draw_fbo = 0;      // the framebuffer every draw renders into
    GLuint copy_fbo[2] = {};  // read and draw framebuffers of copies and read-backs
    GLuint white = 0;         // 1×1 white texture for stages without a texture
    int max_units = 1;        // fixed-function texture units
    // An effect's pass is open: draws bind every coordinate set.
    bool program_in_use = false;
    bool has_anisotropy = false;
    bool has_combine3 = false;  // modulate-add combiner
    // The renderer draws on the processor: a read-back costs no more than a draw there.
    bool draws_in_software = false;
    bool has_mirror_once = false;
    bool has_depth_clamp = false;
    float max_anisotropy = 1;
    int max_texture_size = 2048;
    frame_counters_t counters;                     // running totals since the device was made
    frame_counters_t last_frame, at_last_present;  // the last frame shown; the totals at its end
    // Lost: nothing presents or resets until the device is back (then NotReset);
    // NotReset: a reset is due (a failed one leaves it so).
    enum class Cooperative { Ok, Lost, NotReset } cooperative = Cooperative::Ok;
};

class BaseTexture;

// Sets a texture's filters and addressing from sampler states (ss::kCount values),
// keeping the texture's record of what is applied; the texture is bound on the
// active unit.
void ApplyTextureSampler(BaseTexture& texture, const uint32_t* sampler_states, const DeviceCore& core);

// OpenGL storage of a format: internal format, and false when it is unsupported.
bool GlInternalFormat(Format f, GLint* internal);
// Keeps the colour attachment of the copy framebuffer `which` on a texture level.
bool AttachCopy(DeviceCore& core, int which, GLuint texture, GLenum target, GLint level, bool depth);
// Reads the rectangle `part` of a colour level through the copy framebuffer as ARGB
// rows, top first.
bool ReadArgb(DeviceCore& core, GLuint texture, GLenum target, GLint level, const Rect& part, uint32_t* out);
// Sends ARGB rows (top first) to the rectangle `part` of a texture level.
void UploadArgb(DeviceCore& core, GLuint texture, GLenum bind_target, GLenum target, GLint level,
                const Rect& part, const uint32_t* argb);

}  // namespace platform::d3d
