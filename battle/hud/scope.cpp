/*
 * Dims the view with a 4 x 4 vertex grid whose middle cell carries the hole picture and whose
 * outer cells stretch that picture's border to the view's edges. The constructor fixes the hole's
 * size and lays out the resting grid; advance raises or lowers the intensity according to whether
 * any owner lives; draw turns intensity into a vertex colour and picks the resting grid or a
 * shifted copy. The owners list thus drives both the fade and the object's lifetime.
 */
#include "battle/hud/scope.h"

#include <algorithm>
#include <cmath>

#include "battle/actors/implement.h"
#include "battle/hud/screen_layout.h"
#include "engine/core.h"
#include "graphics/d3d_app.h"
#include "graphics/render_scopes.h"
#include "graphics/shared_values.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

namespace d3d = platform::d3d;

namespace {

// Two triangles per cell, row by row, column by column.
constexpr std::array<uint16_t, 54> kIndices = [] {
    // Nine cells of six indices make 54. Rows are four vertices apart, so the first cell is 0, 1,
    // 5, 5, 4, 0.
    std::array<uint16_t, 54> out{};
    size_t n = 0;
    for (uint16_t row = 0; row < 3; ++row)
        for (uint16_t column = 0; column < 3; ++column) {
            const auto a = static_cast<uint16_t>(4 * row + column);
            for (uint16_t i : {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 5),
                               static_cast<uint16_t>(a + 5), static_cast<uint16_t>(a + 4), a})
                out[n++] = i;
        }
    return out;
}();

struct shape_t {
    double radius;
    float width, height, centre_y;
};

// Radius is in layout units, width and height stretch it, and centre_y is a fraction of the view's
// height. Class 2 at scale 1 gives half sizes of 220 and 193.2. Classes below 0 act as 0, those
// above 3 share the largest shape.
shape_t shape_of(int32_t size_class) {
    if (size_class <= 0) return {80, 1.0f, 1.0f, 0.43f};
    if (size_class == 1) return {140, 1.0f, 1.0f, 0.4475f};
    if (size_class == 2) return {200, 1.1f, 0.966f, 0.465f};
    if (size_class == 3) return {260, 1.2f, 0.933f, 0.4825f};
    return {320, 1.3f, 0.9f, 0.5f};
}

}  // namespace

// Half opacity gives 0x30000000. Below 1/96 the alpha comes out as 0 and draw skips the frame.
uint32_t scope_colour(double m) {
    if (m == 1.0) return 0x60000000u;
    const int32_t alpha = std::clamp(float_to_i32(0x60 * m), 0, 255);
    return static_cast<uint32_t>(alpha) << 24;
}

scope_t::scope_t(std::weak_ptr<implement_t> owner, int32_t size, bool visible)
    : draw::node_t(kDrawOrder, 0.0f), implement(std::move(owner)), size_class(size) {
    const shape_t shape = shape_of(size);
    const auto r = static_cast<float>(shape.radius * ui_scale());
    half_width = shape.width * r;
    half_height = shape.height * r;
    centre_y = shape.centre_y;
    intensity = visible ? 1.0 : 0.0;
    if (g_data_file_table)
        hole = std::make_shared<graphic::file_texture_t>(GetDataPathA(g_data_file_table, 18, "battle\\hole"));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            vertex_t& v = grid[static_cast<size_t>(4 * row + column)];
            v.z = 0.0f;
            v.rhw = 1.0f;
            // The two outer columns on each side share one u, and rows likewise share v, so only
            // the middle cell spans the picture; the others repeat its edge texels.
            v.u = column < 2 ? 0.0f : 1.0f;
            v.v = row < 2 ? 0.0f : 1.0f;
        }
    // Must follow the half sizes and centre_y set above, which place reads.
    place(grid, 0.0f, 0.0f);
}

scope_t::~scope_t() = default;

// Writes only x and y, so the target must already hold the other vertex fields. In a 1280 x 720
// view at scale 1, class 0 puts the hole between 559.5 and 719.5 across and 229.5 and 389.5 down.
void scope_t::place(grid_t& target, float ox, float oy) const {
    const d3d::Rect box = view_rect();
    const auto left = static_cast<float>(box.left), top = static_cast<float>(box.top);
    const auto right = static_cast<float>(box.right), bottom = static_cast<float>(box.bottom);
    const float cx = left + (right - left) * centre_x + ox;
    const float cy = top + (bottom - top) * centre_y + oy;
    // Nearest pixel, ties to even, then onto the texel-centre grid.
    const float xs[4] = {0, std::nearbyint(cx - half_width) - 0.5f, std::nearbyint(cx + half_width) - 0.5f,
                         0};
    const float ys[4] = {0, std::nearbyint(cy - half_height) - 0.5f, std::nearbyint(cy + half_height) - 0.5f,
                         0};
    // If the hole reaches past the view, the outer line moves out with it and that strip shrinks
    // to zero width instead of folding over the hole.
    const float x[4] = {std::min(left - 0.5f, xs[1]), xs[1], xs[2], std::max(right - 0.5f, xs[2])};
    const float y[4] = {std::min(top - 0.5f, ys[1]), ys[1], ys[2], std::max(bottom - 0.5f, ys[2])};
    for (size_t row = 0; row < 4; ++row)
        for (size_t column = 0; column < 4; ++column) {
            target[4 * row + column].x = x[column];
            target[4 * row + column].y = y[row];
        }
}

void scope_t::advance(const inputter::state_t& state) {
    if (!state.running) return;
    while (!owners.empty() && owners.back().expired()) owners.pop_back();
    // Trimming from the back empties the list exactly when no owner is left alive. An owner added
    // during the fade-out turns it round from the current intensity.
    if (owners.empty()) {
        intensity -= 3.0 * state.step;
        if (intensity <= 0.0) suicide();
    } else if (intensity < 1.0) {
        intensity = std::min(1.0, intensity + 3.0 * state.step);
    }
}

void scope_t::draw(const draw::context_t& context) {
    const uint32_t colour = scope_colour(intensity * context.alpha);
    d3d::Device* device = D3DDevice();
    if ((colour >> 24) == 0 || !device) return;

    // The hole follows the focused actor while the camera follows no target.
    const grid_t* drawn = &grid;
    const std::shared_ptr<implement_t> owner = implement.lock();
    const bool regarding = owner && owner->is_regarding();
    // The shifted grid is made when the camera has no target. Once a target returns it stays in
    // use until the offset reaches zero, so the hole does not jump back to rest; then it is
    // released. Without an owner the offset is zero and the resting grid is drawn.
    if (!regarding || moved_grid) {
        if (!moved_grid) moved_grid = std::make_unique<grid_t>(grid);
        const std::array<float, 2> offset = owner ? owner->focus_screen_offset() : std::array<float, 2>{};
        if (offset[0] != 0.0f || offset[1] != 0.0f) {
            place(*moved_grid, offset[0], offset[1]);
            drawn = moved_grid.get();
        } else if (regarding) {
            moved_grid.reset();
        }
    }
    // The colour goes into a local copy, so the stored grids hold positions only for reuse.
    grid_t vertices = *drawn;
    for (vertex_t& v : vertices) v.colour = colour;

    graphic::scoped_sampler_pair_t filter(0, d3d::ss::kMinFilter, d3d::filter::kLinear, d3d::ss::kMagFilter,
                                          d3d::filter::kLinear);
    std::shared_ptr<const graphic::raw_blend_ex_t> saved_blend;
    // Captured before the default blend is applied, so that the previous blend can be put back
    // after the draw call.
    const bool captured = graphic::raw_blend_ex_t::capture(saved_blend);
    graphic::default_blend_ex()->apply();
    {
        graphic::scoped_fvf_t fvf(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(1));
        graphic::scoped_texture_bind_t bind(hole);
        device->DrawIndexedPrimitiveUP(d3d::Primitive::TriangleList, 0, 16, 18, kIndices.data(),
                                       d3d::Format::Index16, vertices.data(), sizeof(vertex_t));
    }
    if (captured && saved_blend) saved_blend->apply();
}

// The scope comes back with no owners. The caller has to add one before the next running step, or
// the scope starts fading, and one made invisible removes itself in that step.
std::shared_ptr<scope_t> make_scope(core::core_t& core, std::weak_ptr<implement_t> implement,
                                    int32_t size_class, bool visible) {
    auto scope = make_pre_shared<scope_t>(std::move(implement), size_class, visible);
    core.draw_nodes.add(std::static_pointer_cast<draw::node_t>(scope));
    core.advancers.add(std::static_pointer_cast<advancer::node_t>(scope));
    core.adopt(scope);
    return scope;
}

}  // namespace quenlow::Interface
