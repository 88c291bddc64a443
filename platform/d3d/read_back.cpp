/*
 * Reads a rectangle of a colour render target into a vector by attaching its texture to the
 * device's copy framebuffer and calling glReadPixels. The checks come before any OpenGL call, and
 * once the attachment is tried, each way out binds the device's drawing framebuffer again.
 */
#include "platform/d3d/read_back.h"

#include "platform/d3d/device.h"
#include "platform/d3d/gl_core.h"

namespace platform::d3d {

Result ReadRect(Device& device, Surface* render_target, const Rect& rect, std::vector<uint32_t>* out) {
    DeviceCore& core = *device.core();
    if (!render_target || !out || !core.alive || !render_target->gl_texture() || render_target->is_depth() ||
        rect.left < 0 || rect.top < 0 || rect.left >= rect.right || rect.top >= rect.bottom ||
        rect.right > static_cast<int32_t>(render_target->width()) ||
        rect.bottom > static_cast<int32_t>(render_target->height()))
        return kInvalidCall;
    if (!AttachCopy(core, 0, render_target->gl_texture(), render_target->gl_target(),
                    render_target->gl_level(), false)) {
        glBindFramebuffer(GL_FRAMEBUFFER, core.draw_fbo);
        return kInvalidCall;
    }
    // Sized before the read because OpenGL writes straight into it. A row length of 0 below means
    // tightly packed rows, which matches this size.
    out->resize(static_cast<size_t>(rect.right - rect.left) * static_cast<size_t>(rect.bottom - rect.top));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Our rows run top first, as OpenGL's do in our targets.
    ++core.counters.read_backs;
    glReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, out->data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL_FRAMEBUFFER sets both the read and the draw binding, so later draws go to the device's
    // target again.
    glBindFramebuffer(GL_FRAMEBUFFER, core.draw_fbo);
    return glGetError() == GL_NO_ERROR ? kOk : kInvalidCall;
}

}  // namespace platform::d3d
