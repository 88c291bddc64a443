/*
 * Passes draw calls on to the Direct3D device and keeps the reset callbacks of the drawing code.
 * One object is owned here and published through `draw_device`; its constructor hooks it into the
 * application's reset notice and its destructor unhooks it. The device is looked up anew on each
 * call, so no device pointer is held across a loss. Flat-draw scopes form a stack, so begin and
 * end calls must pair up, innermost first.
 */
#include "graphics/draw_device_impl.h"

#include <map>
#include <memory>

#include "graphics/d3d_app.h"
#include "graphics/draw_device.h"
#include "graphics/render_scopes.h"
#include "graphics/settings.h"

namespace quenlow::graphic {

namespace {

class device_draw_t final : public draw_device_i {
public:
    // The object's own address is the user value, so the destructor must pass the same pair to
    // unhook it; a hook left behind would call into a destroyed object.
    device_draw_t() {
        if (g_d3d_app)
            g_d3d_app->AddResetCallback(&device_draw_t::OnReset, reinterpret_cast<uintptr_t>(this));
    }
    ~device_draw_t() override {
        if (g_d3d_app)
            g_d3d_app->RemoveResetCallback(&device_draw_t::OnReset, reinterpret_cast<uintptr_t>(this));
    }

    d3d::Result Clear(uint32_t rect_count, const d3d::Rect* rects, uint32_t flags, uint32_t argb, float z,
                      uint32_t stencil) override {
        d3d::Device* device = D3DDevice();
        return device ? device->Clear(rect_count, rects, flags, argb, z, stencil) : E_FAIL;
    }
    d3d::Result SetTransform(uint32_t state, const d3d::Matrix& matrix) override {
        return D3D_SetTransform(state, matrix);
    }
    // Without a device this returns E_FAIL and leaves `*value` unwritten, so a caller that saves a
    // state must check the result before restoring it.
    d3d::Result GetRenderState(uint32_t state, uint32_t* value) override {
        d3d::Device* device = D3DDevice();
        return device ? device->GetRenderState(state, value) : E_FAIL;
    }
    d3d::Result SetRenderState(uint32_t state, uint32_t value) override {
        d3d::Device* device = D3DDevice();
        return device ? device->SetRenderState(state, value) : E_FAIL;
    }
    d3d::Result GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) override {
        d3d::Device* device = D3DDevice();
        return device ? device->GetSamplerState(sampler, type, value) : E_FAIL;
    }
    d3d::Result SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override {
        d3d::Device* device = D3DDevice();
        return device ? device->SetSamplerState(sampler, type, value) : E_FAIL;
    }

    // Each scope is allocated separately, so its address stays the same when a nested begin makes
    // the vector grow.
    void begin_flat_draw() override {
        scopes_.push_back(std::make_unique<flat_draw_scope_t>());
        graphic::begin_flat_draw(*scopes_.back());
    }
    void end_flat_draw() override {
        // An end without a begin does nothing.
        if (scopes_.empty()) return;
        graphic::end_flat_draw(*scopes_.back());
        scopes_.pop_back();
    }

    d3d::Rect design_area_rect() const override {
        const settings::design_area_t area = settings::design_area_of(screen_width(), screen_height());
        return {area.left, area.top, area.right, area.bottom};
    }
    // The present parameters count only once a device exists; until then the template gives the
    // configured size.
    uint32_t screen_width() const override {
        return g_d3d_app && g_d3d_app->device ? g_d3d_app->present.back_buffer_width
                                              : g_present_template.back_buffer_width;
    }
    uint32_t screen_height() const override {
        return g_d3d_app && g_d3d_app->device ? g_d3d_app->present.back_buffer_height
                                              : g_present_template.back_buffer_height;
    }
    uint32_t default_texture_filter() const override { return flat_draw_filter(); }
    uint32_t present_interval() const override {
        return g_d3d_app ? g_d3d_app->present.presentation_interval
                         : g_present_template.presentation_interval;
    }

    int32_t add_reset_callback(std::function<void(bool lost)> callback) override {
        const int32_t id = next_id_++;
        callbacks_[id] = std::move(callback);
        return id;
    }
    void remove_reset_callback(int32_t id) override { callbacks_.erase(id); }

private:
    // Phase 0 reaches the callbacks as lost = true, any other phase as false. Because the loop
    // runs over the copy, a callback removed by an earlier one is still called in this round, and
    // one added now waits for the next.
    static void OnReset(int phase, int /*ok*/, uintptr_t user) {
        auto* self = reinterpret_cast<device_draw_t*>(user);
        // A copy: a callback may remove itself.
        const auto callbacks = self->callbacks_;
        for (const auto& [id, callback] : callbacks)
            if (callback) callback(phase == 0);
    }

    std::vector<std::unique_ptr<flat_draw_scope_t>> scopes_;
    std::map<int32_t, std::function<void(bool)>> callbacks_;
    int32_t next_id_ = 1;
};

std::unique_ptr<device_draw_t>& Installed() {
    static std::unique_ptr<device_draw_t> installed;
    return installed;
}

}  // namespace

void install_draw_device() {
    // The old object goes before the new one is built, and its callbacks go with it; ids start
    // again at 1.
    remove_draw_device();
    Installed() = std::make_unique<device_draw_t>();
    draw_device = Installed().get();
}

void remove_draw_device() {
    // Cleared only when it points to the object owned here, so another installed implementation
    // stays in place.
    if (draw_device == Installed().get()) draw_device = nullptr;
    Installed().reset();
}

}  // namespace quenlow::graphic
