/*
 * Builds the point lists of the floor marks in world space and turns them into triangles for the
 * device. Lines and boxes share one path: the constructor fixes the points, attach makes two
 * drawers that refer back to the mark, prepare_frame projects the points, and draw_pass draws what
 * was kept, once for each drawer. The projection is stored in the mark, so both passes use the
 * same screen points and prepare has to run before draw. The textured frame takes another path:
 * its vertices stay in world space and the device transforms them.
 */
#include "battle/stratum/grid_marks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "engine/core.h"
#include "engine/has_3d.h"
#include "graphics/d3d_app.h"
#include "graphics/render_scopes.h"
#include "graphics/settings.h"
#include "graphics/shared_values.h"
#include "olib/file_ids.h"

namespace quenlow::stratum::implement_t {

namespace {

constexpr float kHalfSquare = 2.0f;  // a mark's square: half a unit inside the cell
constexpr float kHalfCell = 2.5f;    // cell borders
constexpr uint32_t kDeepShare = 191;
constexpr uint32_t kOverShare = 64;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRayColour = 0xFFFF8000u;
constexpr uint32_t kDiagonalColour = 0xFFFFFF00u;
// Quads per indexed draw, so that 16-bit indices reach every vertex.
constexpr size_t kQuadsPerDraw = 16000;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

float world_x(float x) {
    return grid_to_world_axis(x, grid_width, false);
}
float world_z(float y) {
    return grid_to_world_axis(y, grid_height, true);
}

bool floor_at(const floor_t& floor, int32_t x, int32_t y) {
    // A missing map or a null cell counts as no floor, so callers may ask about neighbours without
    // a bounds test of their own.
    const ROGUE::cell_t* c = floor.map ? floor.map->cell_at(x, y) : nullptr;
    return c != nullptr && c->floor != 0;
}

// The device's view-projection and viewport; false without a device.
bool read_view(d3d::Matrix& view_projection, d3d::Viewport& viewport) {
    d3d::Device* device = D3DDevice();
    if (!device) return false;
    d3d::Matrix view, projection;
    if (!d3d::Succeeded(device->GetTransform(d3d::ts::kView, &view)) ||
        !d3d::Succeeded(device->GetTransform(d3d::ts::kProjection, &projection)) ||
        !d3d::Succeeded(device->GetViewport(&viewport)))
        return false;
    d3d::MatrixMultiply(&view_projection, view, projection);
    return true;
}

// Whether a projection is due this frame; records the frame.
bool projection_due(const std::weak_ptr<const uint32_t>& frame, uint32_t& last, bool& once) {
    const auto counter = frame.lock();
    if (!counter) return true;  // no layer to count frames: every prepare projects
    // The once flag matters for the first call: a counter that still stands at the initial value
    // of last would otherwise look like a frame already projected.
    if (once && *counter == last) return false;
    last = *counter;
    once = true;
    return true;
}

// The member order is the vertex layout that the kXyzRhw and kDiffuse format describes: position,
// rhw, then colour. It has to change together with the format in mark_pass_states_t.
struct flat_vertex_t {
    float x, y, z, rhw;
    uint32_t colour;
};

// One antialiased segment as three quads: a fading rim, the core, a fading rim.
void append_segment(std::vector<flat_vertex_t>& out, const screen_point_t& a, const screen_point_t& b,
                    float width, uint32_t colour) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = vector_length(dx, dy);
    // Rejects coinciding points, whose direction would need a division by zero, and a NaN length
    // as well.
    if (!(length > 0.0f)) return;
    const float nx = -dy / length, ny = dx / length;
    const float half = width * 0.5f;
    // The fade runs from half a pixel inside the edge to half a pixel outside. A width of 3 gives
    // inner 1 and outer 2: two pixels of full colour with a one-pixel fade on either side. At a
    // width of 1 or less inner is 0, so the core quad has no area and the two rims meet on the
    // line.
    const float inner = half > 0.5f ? half - 0.5f : 0.0f, outer = half + 0.5f;
    // Only the alpha goes to zero; keeping the colour bits stops the fade from drifting toward
    // black.
    const uint32_t clear = colour & 0x00FFFFFFu;
    const float offsets[4] = {-outer, -inner, inner, outer};
    const uint32_t colours[4] = {clear, colour, colour, clear};
    // Pre-transformed pixel centres are integers: shift by half a pixel once.
    auto at = [&](const screen_point_t& p, int rim) {
        return flat_vertex_t{p.x + nx * offsets[rim] - 0.5f, p.y + ny * offsets[rim] - 0.5f, p.z, 1.0f,
                             colours[rim]};
    };
    for (int rim = 0; rim < 3; ++rim) {
        const flat_vertex_t a0 = at(a, rim), b0 = at(b, rim), a1 = at(a, rim + 1), b1 = at(b, rim + 1);
        // Two triangles per strip, so a segment adds 18 vertices, the number draw_pass reserves
        // for. Each end keeps its own depth, which lets the depth test work along the segment.
        for (const flat_vertex_t& v : {a0, b0, b1, a0, b1, a1}) out.push_back(v);
    }
}

// Scoped states of a screen-space pass over the 3D scene.
struct mark_pass_states_t {
    // The alpha test is off so that the fading rims and the faint second pass are not cut away,
    // and culling is off so that winding does not matter. Only blending itself is enabled here;
    // the blend factors are used as the device has them.
    explicit mark_pass_states_t(bool depth_test)
        : z_enable(d3d::rs::kZEnable, depth_test ? 1 : 0),
          z_write(d3d::rs::kZWriteEnable, 0),
          z_func(d3d::rs::kZFunc, d3d::cmp::kLessEqual),
          alpha_test(d3d::rs::kAlphaTestEnable, 0),
          blend(d3d::rs::kAlphaBlendEnable, 1),
          lighting(d3d::rs::kLighting, 0),
          cull(d3d::rs::kCullMode, d3d::cull::kNone),
          fog(d3d::rs::kFogEnable, 0),
          fvf(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse) {}
    graphic::scoped_render_state_t z_enable, z_write, z_func, alpha_test, blend, lighting, cull, fog;
    graphic::scoped_fvf_t fvf;
    graphic::scoped_texture_unbind_t texture;
};

}  // namespace

uint32_t pass_colour(uint32_t argb, uint32_t share) {
    // Integer division rounds down: alpha 128 at share 64 gives 8192 / 255 = 32. The share must
    // not exceed 255, or the result could outgrow the top byte and lose bits in the shift.
    const uint32_t alpha = (argb >> 24) * share / 255u;
    return (argb & 0x00FFFFFFu) | (alpha << 24);
}

mark_layer_t resolve_mark_layer(core::layer_3d_i* layer) {
    mark_layer_t out;
    if (!layer) return out;
    out.core = dynamic_cast<core::core_t*>(layer);
    if (auto* has = dynamic_cast<core::has_3d_t*>(layer)) {
        std::shared_ptr<core::has_3d_t::implement_t> implement = has->layer().shared_from_this();
        // This pointer addresses the counter but shares ownership of the whole implement object.
        // The weak pointer kept in out therefore expires together with that object and never
        // refers to a counter whose owner is gone.
        out.frame = std::shared_ptr<const uint32_t>(implement, &implement->frame);
    }
    return out;
}

// ---- point lists ------------------------------------------------------------------------------

void append_cell_square(points_t& out, cell_t cell, float height, bool closed) {
    // An unset cell gives NaN corners here, which project_primitives later drops, so no test is
    // needed.
    const float2_t c = cell_to_float2(cell);
    const float x = world_x(c.x), z = world_z(c.z);
    const world3_t corners[4] = {{x - kHalfSquare, height, z - kHalfSquare},
                                 {x + kHalfSquare, height, z - kHalfSquare},
                                 {x + kHalfSquare, height, z + kHalfSquare},
                                 {x - kHalfSquare, height, z + kHalfSquare}};
    out.insert(out.end(), std::begin(corners), std::end(corners));
    // Line drawing joins neighbouring points only, so the first corner is repeated to get the
    // fourth side. The number of points has to match the per-primitive count of the mark: 5
    // closed, 4 open.
    if (closed) out.push_back(corners[0]);
}

void append_nothing(points_t& out, size_t points_per_primitive) {
    // NaN coordinates give a NaN clip.w, which fails the test in project_primitives, so the
    // placeholder takes up one primitive and is not kept.
    out.insert(out.end(), points_per_primitive, world3_t{kNaN, kNaN, kNaN});
}

points_t floor_grid_segments(const floor_t& floor) {
    points_t out;
    for (int32_t y = 0; y < floor.height; ++y)
        for (int32_t x = 0; x < floor.width; ++x) {
            if (!floor_at(floor, x, y)) continue;
            const float cx = world_x(static_cast<float>(x)), cz = world_z(static_cast<float>(y));
            const float l = cx - kHalfCell, r = cx + kHalfCell;
            const float top = cz + kHalfCell, bottom = cz - kHalfCell;
            auto segment = [&](float x0, float z0, float x1, float z1) {
                out.push_back({x0, kLineHeight, z0});
                out.push_back({x1, kLineHeight, z1});
            };
            // Each floor cell adds its right and bottom borders, and its left and top ones only
            // where the neighbour on that side is no floor and so does not add them itself. Shared
            // borders are thus drawn once, without double blending: two isolated cells side by
            // side give 4 + 3 = 7 segments.
            segment(r, top, r, bottom);
            segment(l, bottom, r, bottom);
            if (!floor_at(floor, x - 1, y)) segment(l, top, l, bottom);
            if (!floor_at(floor, x, y - 1)) segment(l, top, r, top);
        }
    if (out.empty()) append_nothing(out, 2);
    return out;
}

points_t ray_squares(const floor_t& floor, cell_t start, int32_t direction) {
    points_t out;
    // The direction test also keeps the walk finite: any other value has the step {0, 0}, and the
    // loop below would stay on a floor cell forever. The unset test keeps the additions away from
    // the unset value.
    if (static_cast<uint32_t>(direction) <= 7u && start.x != kUnsetCoord && start.z != kUnsetCoord) {
        const cell_t step = direction_offset(direction);
        cell_t c{start.x + step.x, start.z + step.z};
        // The start itself is not included, and the first cell without floor ends the line even if
        // floor continues behind it.
        while (floor_at(floor, c.x, c.z)) {
            append_cell_square(out, c, kLineHeight, true);
            c = {c.x + step.x, c.z + step.z};
        }
    }
    if (out.empty()) append_nothing(out, 5);
    return out;
}

std::vector<uint32_t> project_primitives(const points_t& points, size_t per_primitive,
                                         std::vector<screen_point_t>& out) {
    std::vector<uint32_t> kept;
    out.clear();
    d3d::Matrix view_projection;
    d3d::Viewport vp;
    // On failure both the returned list and out are empty, so the callers have nothing to index.
    if (per_primitive == 0 || !read_view(view_projection, vp)) return kept;
    // Screen points keep the index of their source point. Primitive p therefore occupies p *
    // per_primitive onward, and entries of unusable points stay zero and are reached through no
    // kept primitive.
    out.resize(points.size());
    std::vector<uint8_t> usable(points.size(), 0), visible(points.size(), 0);
    const float left = static_cast<float>(vp.x), top = static_cast<float>(vp.y);
    const float right = left + static_cast<float>(vp.width), bottom = top + static_cast<float>(vp.height);
    for (size_t i = 0; i < points.size(); ++i) {
        d3d::Vector4 clip;
        d3d::Vec3Transform(&clip, points[i], view_projection);
        // Dividing by a w of zero or less would mirror or blow up the point. There is no clipping
        // here, so one such point costs the whole primitive.
        if (!(clip.w > 0.0f)) continue;  // behind the eye, or NaN
        // Maps -1..1 to the viewport, with y turned over because screen rows grow downward. In a
        // viewport at 0 with width 800, clip.x / clip.w of 0 lands at 400 and -0.5 at 200.
        const float x = left + (1.0f + clip.x / clip.w) * static_cast<float>(vp.width) * 0.5f;
        const float y = top + (1.0f - clip.y / clip.w) * static_cast<float>(vp.height) * 0.5f;
        const float z = vp.min_z + (clip.z / clip.w) * (vp.max_z - vp.min_z);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
        out[i] = {x, y, z};
        usable[i] = 1;
        visible[i] = x >= left && x <= right && y >= top && y <= bottom;
    }
    // Trailing points that do not fill a primitive are ignored.
    const size_t count = points.size() / per_primitive;
    for (size_t p = 0; p < count; ++p) {
        bool all = true, any = false;
        for (size_t k = p * per_primitive; k < (p + 1) * per_primitive; ++k) {
            all = all && usable[k];
            any = any || visible[k];
        }
        // Since a point on screen is required, a primitive large enough to span the viewport with
        // every point outside it is dropped too.
        if (all && any) kept.push_back(static_cast<uint32_t>(p));
    }
    return kept;
}

// ---- lines --------------------------------------------------------------------------------------

base_line_t::base_line_t(size_t points_per_primitive, std::shared_ptr<const points_t> points, uint32_t colour,
                         float width, int32_t order)
    : per_primitive_(points_per_primitive),
      points_(std::move(points)),
      colour_(colour),
      width_(width),
      order_(order) {}

base_line_t::~base_line_t() = default;

// Call this after construction, since the drawers take the colour and order as they are now. They
// hold a plain reference to this object, which is why the class cannot be copied and a drawer must
// not be used after its line is gone.
void base_line_t::attach(const mark_layer_t& layer) {
    frame_ = layer.frame;
    drawers_[0] = std::make_shared<drawer_t>(*this, true, pass_colour(colour_, kDeepShare), order_);
    drawers_[1] = std::make_shared<drawer_t>(*this, false, pass_colour(colour_, kOverShare), order_ + 5);
    if (layer.core)
        for (const auto& d : drawers_) layer.core->draw_nodes.add(std::static_pointer_cast<draw::node_t>(d));
}

void base_line_t::prepare_frame() {
    // Both drawers call this. Whichever comes first in a frame projects, and the other finds the
    // counter unchanged and reuses screen_ and kept_.
    if (!projection_due(frame_, last_frame_, prepared_once_)) return;
    kept_ = points_ ? project_primitives(*points_, per_primitive_, screen_) : std::vector<uint32_t>{};
}

void base_line_t::draw_pass(bool depth_test, uint32_t colour) const {
    d3d::Device* device = D3DDevice();
    // A very faint colour can scale down to alpha zero, for example 3 * 64 / 255 = 0, and then the
    // pass has nothing to show.
    if (!device || kept_.empty() || (colour >> 24) == 0) return;
    std::vector<flat_vertex_t> vertices;
    // N points make N - 1 segments of 18 vertices, so a closed square of 5 points needs 72.
    vertices.reserve(kept_.size() * (per_primitive_ - 1) * 18);
    for (uint32_t p : kept_) {
        const size_t first = size_t{p} * per_primitive_;
        for (size_t k = first; k + 1 < first + per_primitive_; ++k)
            append_segment(vertices, screen_[k], screen_[k + 1], width_, colour);
    }
    if (vertices.empty()) return;
    mark_pass_states_t states(depth_test);
    device->DrawPrimitiveUP(d3d::Primitive::TriangleList, static_cast<uint32_t>(vertices.size() / 3),
                            vertices.data(), sizeof(flat_vertex_t));
}

// The width is read from the layout scale on construction; a later change of the scale does not
// reach an existing line.
grid_line_t::grid_line_t(std::shared_ptr<const points_t> segments)
    : base_line_t(2, std::move(segments), kWhite, graphic::settings::screen_scale, kGridLineOrder) {}

namespace {

std::shared_ptr<const points_t> cell_squares(const std::vector<grid_no>& cells, float height, bool closed) {
    auto points = std::make_shared<points_t>();
    // A number outside the grid becomes an unset cell and so a NaN square. It still takes its
    // place in the list, so primitive i stays with cells[i].
    for (grid_no n : cells) append_cell_square(*points, grid_no_to_cell(n), height, closed);
    if (points->empty()) append_nothing(*points, closed ? 5 : 4);
    return points;
}

}  // namespace

// The base is constructed before the member cells, so the points have to be built from the
// parameter.
raw_grid_pts_t::raw_grid_pts_t(const std::vector<grid_no>& list, uint32_t colour)
    : base_line_t(5, cell_squares(list, kLineHeight, true), colour, 3.0f * graphic::settings::screen_scale,
                  kMarkLineOrder),
      cells(list) {}

raw_grid_dir_t::raw_grid_dir_t(const floor_t& floor, cell_t from, int32_t dir, uint32_t colour)
    : base_line_t(5, std::make_shared<const points_t>(ray_squares(floor, from, dir)), colour,
                  3.0f * graphic::settings::screen_scale, kMarkLineOrder),
      start(from),
      direction(dir) {}

// ---- boxes --------------------------------------------------------------------------------------

base_box_n::base_box_n(std::shared_ptr<const points_t> quads, uint32_t colour)
    : quads_(std::move(quads)), colour_(colour) {}

base_box_n::~base_box_n() = default;

void base_box_n::attach(const mark_layer_t& layer) {
    frame_ = layer.frame;
    drawers_[0] = std::make_shared<drawer_t>(*this, true, pass_colour(colour_, kDeepShare), kBoxOrder);
    drawers_[1] = std::make_shared<drawer_t>(*this, false, pass_colour(colour_, kOverShare), kBoxOverOrder);
    if (!layer.core) return;
    // Each drawer goes into both containers as one object under two base types, so the factor set
    // by advance is the one its draw uses. Without a core it is in neither, and the factor stays
    // at 1.
    for (const auto& d : drawers_) {
        layer.core->draw_nodes.add(std::static_pointer_cast<draw::node_t>(d));
        layer.core->advancers.add(std::static_pointer_cast<advancer::node_t>(d));
    }
}

void base_box_n::prepare_frame() {
    if (!projection_due(frame_, last_frame_, prepared_once_)) return;
    // The screen points can be local, unlike those of the lines, because the finished vertices are
    // stored. The colour written into them here is provisional; draw_pass replaces it.
    std::vector<screen_point_t> screen;
    kept_ = quads_ ? project_primitives(*quads_, 4, screen) : std::vector<uint32_t>{};
    vertices_.clear();
    vertices_.reserve(kept_.size() * 4);
    for (uint32_t q : kept_)
        for (size_t k = size_t{q} * 4; k < size_t{q} * 4 + 4; ++k)
            vertices_.push_back({screen[k].x - 0.5f, screen[k].y - 0.5f, screen[k].z, 1.0f, colour_});
    // The pattern is the same for every batch and is made only once. Quad 1 uses 4, 5, 6, 6, 7, 4,
    // and the highest index is 15999 * 4 + 3 = 63999, which fits 16 bits.
    if (indices_.empty()) {
        indices_.reserve(kQuadsPerDraw * 6);
        for (size_t q = 0; q < kQuadsPerDraw; ++q)
            for (uint16_t k : {0, 1, 2, 2, 3, 0}) indices_.push_back(static_cast<uint16_t>(q * 4 + k));
    }
}

void base_box_n::draw_pass(bool depth_test, uint32_t colour, float factor) {
    d3d::Device* device = D3DDevice();
    if (!device || vertices_.empty()) return;
    const float scaled = static_cast<float>(colour >> 24) * factor;
    // Clamped before the cast so that the alpha stays within its byte. Alpha 191 at factor 0.5
    // gives 95.
    const uint32_t alpha = scaled >= 255.0f ? 255u : scaled > 0.0f ? static_cast<uint32_t>(scaled) : 0u;
    const uint32_t argb = (colour & 0x00FFFFFFu) | (alpha << 24);
    // Both passes share the vertex array, so each one must write its own colour before drawing.
    // The device consumes user-memory vertices during the call, so the earlier pass is not
    // affected.
    for (vertex_t& v : vertices_) v.colour = argb;
    mark_pass_states_t states(depth_test);
    const size_t quads = vertices_.size() / 4;
    for (size_t first = 0; first < quads; first += kQuadsPerDraw) {
        const size_t count = std::min(kQuadsPerDraw, quads - first);
        // The vertex pointer moves with the batch and the indices start again at 0. For 20000
        // quads this makes two draws, of 16000 and 4000.
        device->DrawIndexedPrimitiveUP(d3d::Primitive::TriangleList, 0, static_cast<uint32_t>(count * 4),
                                       static_cast<uint32_t>(count * 2), indices_.data(),
                                       d3d::Format::Index16, vertices_.data() + first * 4, sizeof(vertex_t));
    }
}

void base_box_n::drawer_t::advance(const inputter::state_t& state) {
    // |cos| repeats every pi, so one pulse lasts while the steps add up to pi / 2. Each drawer
    // counts its own phase from 0, where the mark is at full strength.
    phase += 2.0 * state.step;
    factor = static_cast<float>(std::fabs(std::cos(phase)));
}

raw_grid_box_t::raw_grid_box_t(const std::vector<grid_no>& list, uint32_t colour)
    : base_box_t(cell_squares(list, kBoxHeight, false), colour), cells(list) {}

// ---- groups -------------------------------------------------------------------------------------

grid_dir_t::grid_dir_t(const floor_t& floor, const both_edge_t& a, int32_t d, const mark_layer_t& layer)
    : area(a), direction(d) {
    // The end is exclusive, so x1 and y1 are the last cells inside. For an area from {2, 3} to {4,
    // 5}, direction 2 starts from {3, 3} and {3, 4}, while direction 1 starts from {3, 3} alone.
    const int32_t x0 = a.begin.x, y0 = a.begin.z, x1 = a.end.x - 1, y1 = a.end.z - 1;
    std::vector<cell_t> starts;
    switch (d) {
        case 0:
        case 4:
            for (int32_t x = x0; x <= x1; ++x) starts.push_back({x, d == 0 ? y0 : y1});
            break;
        case 2:
        case 6:
            for (int32_t y = y0; y <= y1; ++y) starts.push_back({d == 2 ? x1 : x0, y});
            break;
        case 1:
            starts.push_back({x1, y0});
            break;
        case 3:
            starts.push_back({x1, y1});
            break;
        case 5:
            starts.push_back({x0, y1});
            break;
        case 7:
            starts.push_back({x0, y0});
            break;
        default:
            break;
    }
    for (const cell_t& s : starts) {
        // The start cell is left out of its line, so the first square lies just outside the area
        // and the area itself stays unmarked.
        auto line = std::make_shared<raw_grid_dir_t>(floor, s, d, kRayColour);
        line->attach(layer);
        lines.push_back(std::move(line));
    }
}

grid_oblique_t::grid_oblique_t(const floor_t& floor, cell_t c, const mark_layer_t& layer) : cell(c) {
    // The odd directions are the diagonals. There are four lines even when one is blocked at once;
    // that line then holds only the placeholder.
    for (int32_t d : {1, 3, 5, 7}) {
        auto line = std::make_shared<raw_grid_dir_t>(floor, c, d, kDiagonalColour);
        line->attach(layer);
        lines.push_back(std::move(line));
    }
}

// ---- the frame ----------------------------------------------------------------------------------

namespace {

struct frame_quad_t {
    float grow;
    float height;
    uint32_t colour;
};
constexpr frame_quad_t kFrameQuads[3] = {
    {0.575f, 0.2f, 0x80000000u}, {0.7f, 2.0f, 0xC0FFFFFFu}, {0.7f, 2.0f, 0x40FFFFFFu}};
constexpr uint32_t kFrameAlphaRef = 96;
// Indices are absolute within the twelve vertices, four to a quad in the order the constructor
// fills them.
const uint16_t kFrameIndices[18] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};

}  // namespace

grid_enclosed_t::grid_enclosed_t(const both_edge_t& a, const mark_layer_t& layer) : area(a) {
    const float x0 = static_cast<float>(a.begin.x), y0 = static_cast<float>(a.begin.z);
    const float x1 = static_cast<float>(a.end.x - 1), y1 = static_cast<float>(a.end.z - 1);
    for (int q = 0; q < 3; ++q) {
        const auto [e, h, colour] = kFrameQuads[q];
        // For the single cell {3, 3} at grow 0.7, both axes run from 2.3 to 3.7. The texture is
        // stretched once over that whole rectangle.
        const float2_t corners[4] = {{x0 - e, y1 + e}, {x0 - e, y0 - e}, {x1 + e, y0 - e}, {x1 + e, y1 + e}};
        const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int k = 0; k < 4; ++k) {
            const world3_t p = grid_to_world3(corners[k], h);
            vertices[4 * q + k] = {p.x, p.y, p.z, colour, uv[k][0], uv[k][1]};
        }
    }
    // Without the data table the texture stays null, but the frame is still built and registered.
    if (g_data_file_table)
        texture_ =
            std::make_shared<graphic::file_texture_t>(GetDataPathA(g_data_file_table, 18, "battle\\waku02b"));
    lo_ = std::make_shared<lo_t>(*this);
    hi_ = std::make_shared<hi_t>(*this);
    if (layer.core) {
        layer.core->draw_nodes.add(std::static_pointer_cast<draw::node_t>(lo_));
        layer.core->draw_nodes.add(std::static_pointer_cast<draw::node_t>(hi_));
    }
}

grid_enclosed_t::~grid_enclosed_t() = default;

void grid_enclosed_t::draw_quads(int first, int count) const {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    // Because the indices are absolute, the full vertex array is passed and only the index pointer
    // moves. Quad 2 starts at index 12 and names vertex 8 as its lowest.
    device->DrawIndexedPrimitiveUP(d3d::Primitive::TriangleList, static_cast<uint32_t>(first * 4),
                                   static_cast<uint32_t>(count * 4), static_cast<uint32_t>(count * 2),
                                   kFrameIndices + first * 6, d3d::Format::Index16, vertices,
                                   sizeof(vertex_t));
}

namespace {

// The states both frame drawers share: world space at the identity, textured with
// the vertex colour, linear filtering, lit by nothing.
struct frame_states_t {
    explicit frame_states_t(const std::shared_ptr<graphic::texture_t>& texture, bool depth_test)
        : fvf(d3d::fvf::kXyz | d3d::fvf::kDiffuse | d3d::fvf::Tex(1)),
          bind(texture),
          filter(0, d3d::ss::kMinFilter, d3d::filter::kLinear, d3d::ss::kMagFilter, d3d::filter::kLinear),
          colour_op(0, d3d::tss::kColorOp, d3d::top::kModulate),
          colour_1(0, d3d::tss::kColorArg1, d3d::ta::kTexture),
          colour_2(0, d3d::tss::kColorArg2, d3d::ta::kDiffuse),
          alpha_op(0, d3d::tss::kAlphaOp, d3d::top::kModulate),
          alpha_1(0, d3d::tss::kAlphaArg1, d3d::ta::kTexture),
          alpha_2(0, d3d::tss::kAlphaArg2, d3d::ta::kDiffuse),
          z_enable(d3d::rs::kZEnable, depth_test ? 1 : 0),
          z_write(d3d::rs::kZWriteEnable, 0),
          z_func(d3d::rs::kZFunc, d3d::cmp::kLessEqual),
          lighting(d3d::rs::kLighting, 0),
          cull(d3d::rs::kCullMode, d3d::cull::kNone),
          blend(d3d::rs::kAlphaBlendEnable, 1),
          fog(d3d::rs::kFogEnable, 0) {
        // The vertices are already in world units, so any world transform left on the device would
        // move the frame. The member named world is constructed before this body runs, so identity
        // is set after it.
        d3d::Matrix identity;
        d3d::MatrixIdentity(&identity);
        graphic::scoped_world_transform_t::apply(identity);
    }
    graphic::scoped_world_transform_t world;
    graphic::scoped_fvf_t fvf;
    graphic::scoped_texture_bind_t bind;
    graphic::scoped_sampler_pair_t filter;
    graphic::scoped_texture_stage_state_t colour_op, colour_1, colour_2, alpha_op, alpha_1, alpha_2;
    graphic::scoped_render_state_t z_enable, z_write, z_func, lighting, cull, blend, fog;
};

}  // namespace

void grid_enclosed_t::lo_t::draw(const draw::context_t&) {
    if (!D3DDevice()) return;
    frame_states_t states(owner_.texture_, true);
    graphic::scoped_render_state_t alpha_test(d3d::rs::kAlphaTestEnable, 1);
    graphic::scoped_render_state_t alpha_ref(d3d::rs::kAlphaRef, kFrameAlphaRef);
    {
        graphic::scoped_render_state_t write(d3d::rs::kZWriteEnable, 1);
        // The test sees the texture alpha multiplied by the vertex alpha. At vertex alpha 128 a
        // texel needs about 192 or more to pass 96, and at 192 about 128.
        graphic::scoped_render_state_t func(d3d::rs::kAlphaFunc, d3d::cmp::kGreater);
        owner_.draw_quads(0, 2);
    }
    // The complement of the first test, so a texel is blended in only one of the two draws. Depth
    // writing is limited to the block above, so the faint edge texels do not hide what is drawn
    // behind them later.
    graphic::scoped_render_state_t func(d3d::rs::kAlphaFunc, d3d::cmp::kLessEqual);
    owner_.draw_quads(0, 2);
}

void grid_enclosed_t::hi_t::draw(const draw::context_t&) {
    if (!D3DDevice()) return;
    frame_states_t states(owner_.texture_, false);
    // The vertex alpha of this quad is 64, below the reference of 96 used by the low pass, so a
    // leftover alpha test could remove it entirely.
    graphic::scoped_render_state_t alpha_test(d3d::rs::kAlphaTestEnable, 0);
    owner_.draw_quads(2, 1);
}

// ---- caches -------------------------------------------------------------------------------------

bool mark_caches_t::area_less::operator()(const both_edge_t& a, const both_edge_t& b) const {
    // Comparing all four edges in a fixed order gives the map a strict ordering in which two areas
    // share a key only when every edge is equal.
    const int32_t ka[4] = {a.begin.x, a.begin.z, a.end.x, a.end.z};
    const int32_t kb[4] = {b.begin.x, b.begin.z, b.end.x, b.end.z};
    return std::lexicographical_compare(ka, ka + 4, kb, kb + 4);
}

}  // namespace quenlow::stratum::implement_t
