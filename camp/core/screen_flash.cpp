/*
 * Fades a full-screen quad of one colour, drawn through a callback on the shell's top-level list.
 * make_solid_flash gives the flash to the camp core, advance counts its time and ends it, and its
 * destructor takes the callback off the list.
 */
#include "camp/core/screen_flash.h"

#include <algorithm>

#include "camp/core/system.h"
#include "graphics/d3d_app.h"
#include "graphics/draw_device.h"
#include "graphics/render_scopes.h"
#include "graphics/shell_services.h"
#include "menu/draw/helpers.h"
#include "platform/d3d/device.h"

namespace quenlow::camp {

namespace screen_flash_local {

void DrawToplevelEntry(void* user) {
    // The pointer was registered from inside has_toplevel_draw_t, so it is that base's address and
    // this cast matches it, even for a class with several bases.
    if (user) static_cast<has_toplevel_draw_t*>(user)->draw();
}

}  // namespace screen_flash_local

has_toplevel_draw_t::~has_toplevel_draw_t() {
    // Must pass the same function and pointer as the registration, or the list would go on calling
    // a destroyed object.
    if (registered_ && app::shell_services)
        app::shell_services->UnregisterToplevelDraw(&screen_flash_local::DrawToplevelEntry, this);
}

void has_toplevel_draw_t::register_toplevel(int32_t priority) {
    // Without shell services registered_ stays false, so a later call can still register.
    if (registered_ || !app::shell_services) return;
    app::shell_services->RegisterToplevelDraw(priority, &screen_flash_local::DrawToplevelEntry, this);
    registered_ = true;
}

solid_flash_t::solid_flash_t() {
    register_toplevel(0);
}

void solid_flash_t::advance(const inputter::state_t& state) {
    // Time stands still while the state is not running, and the flash keeps its present alpha.
    if (state.running) elapsed += state.step;
    if (duration <= elapsed) suicide();
}

uint32_t solid_flash_t::vertex_colour() const {
    // With alpha 255 and 0.125 of 0.5 seconds gone, 255 * 0.75 = 191.25 becomes 191, or 0xBF. Past
    // the duration the product is negative, and the clamp keeps it from wrapping to a large alpha.
    const double a = static_cast<double>(colour >> 24) * (1.0 - elapsed / duration);
    const auto alpha = static_cast<uint32_t>(std::clamp(static_cast<int64_t>(a), int64_t{0}, int64_t{255}));
    return alpha << 24 | (colour & 0xFFFFFFu);
}

void solid_flash_t::draw() {
    d3d::Device* device = D3DDevice();
    if (!device || !graphic::draw_device) return;
    const auto w = static_cast<float>(graphic::draw_device->screen_width());
    const auto h = static_cast<float>(graphic::draw_device->screen_height());
    const uint32_t c = vertex_colour();
    const graphic::flat_vertex_t quad[4] = {{0.0f, 0.0f, 1.0f, 1.0f, c},
                                            {w, 0.0f, 1.0f, 1.0f, c},
                                            {w, h, 1.0f, 1.0f, c},
                                            {0.0f, h, 1.0f, 1.0f, c}};
    graphic::flat_draw_scope_t flat;
    graphic::begin_flat_draw(flat);
    // The four corners run in order around the screen, so a fan of two triangles covers it.
    device->DrawPrimitiveUP(d3d::Primitive::TriangleFan, 2, quad, sizeof(graphic::flat_vertex_t));
    graphic::end_flat_draw(flat);
}

std::shared_ptr<solid_flash_t> make_solid_flash(system_t& core) {
    auto flash = make_pre_shared<solid_flash_t>();
    // This entry brings the advance calls that end the flash; adopt below gives the core
    // ownership.
    core.advancers.add(std::shared_ptr<advancer::node_t>(flash));
    core.adopt(flash);
    return flash;
}

void show_camp_flash(system_t& core) {
    make_solid_flash(core);
}

}  // namespace quenlow::camp
