/*
 * Draws the radar's markers and rings as one batch of textured quads over the cell map. Advance
 * only moves clocks and set_mode only picks the scale; the rest happens in draw, which lets the
 * floor paint its map, works out the map's corner from the size it then reports, has build refill
 * the vertex and index lists, and has render submit them. Rings outlive a frame in the pulses
 * deque: build starts, moves and drops them, while advance ages them. Build must therefore run
 * after the map is drawn and before render.
 */
#include "battle/hud/radar.h"

#include <algorithm>
#include <cmath>

#include "battle/actors/actor.h"
#include "battle/actors/implement.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/rogue_map.h"
#include "graphics/d3d_app.h"
#include "graphics/render_scopes.h"
#include "graphics/settings.h"
#include "graphics/shared_values.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

namespace {

// Indexed by marker_kind, in the order colour (ARGB), scale, ring limit, quadrant, blink. Row 0 is
// a filler that radar_style does not hand out. Rings come from kinds 1 and 13, at most four per
// kind, and from kind 8 without limit. Pulses keep pointers into this table, so it must stay
// static.
constexpr radar_style_t kStyles[kRadarKinds] = {
    {0, 0.0f, 0, 1, false},
    {0xFF00FF00u, 1.25f, 4, 1, false},
    {0xFFFFC000u, 0.75f, 0, 2, false},
    {0xFF00FF00u, 0.75f, 0, 2, false},
    {0xFF00FF00u, 0.75f, 0, 3, false},
    {0x60FF8000u, 0.75f, 0, 1, false},
    {0xFFFF8000u, 0.75f, 0, 1, false},
    {0xFFFF0000u, 0.75f, 0, 1, false},
    {0xFFFF0000u, 0.75f, kRadarUnlimitedRings, 1, false},
    {0xFFFF0000u, 0.75f, 0, 1, false},
    {0xFFFF0000u, 2.0f, 0, 1, false},
    {0xFFFF0000u, 3.0f, 0, 1, false},
    {0xFFFFFFFFu, 0.75f, 0, 1, false},
    {0xFFFFFFFFu, 1.25f, 4, 1, true},
};

// The top-left picture is reserved for rings; the marker styles use quadrants 1 to 3.
constexpr int32_t kRingQuadrant = 0;
// 16-bit indices reach 65536 vertices.
constexpr size_t kMaxVertices = 65536;

// Replaces the alpha byte and keeps the RGB. The clamp stops a value outside 0 to 255 from
// wrapping when shifted into the top byte.
uint32_t with_alpha(uint32_t argb, int32_t alpha) {
    return (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24) | (argb & 0x00FFFFFFu);
}

// An actor that is gone counts as kind 0, so it sorts to the front, where build skips it.
int32_t kind_of(const std::weak_ptr<actor_t>& weak) {
    auto a = weak.lock();
    return a ? a->marker_kind : 0;
}

// No live suppressor: expired ones are dropped from the back first.
bool unsuppressed(actor_t& a) {
    // Trimming stops at the first live entry from the back, so expired ones may remain further
    // forward; that is why the test below still checks every entry.
    auto& list = a.radar_suppressors;
    while (!list.empty() && list.back().expired()) list.pop_back();
    return std::none_of(list.begin(), list.end(), [](const std::weak_ptr<void>& s) { return !s.expired(); });
}

}  // namespace

const radar_style_t* radar_style(int32_t kind) {
    if (kind <= 0 || kind >= kRadarKinds) return nullptr;
    return &kStyles[kind];
}

// Always a whole number of pixels before the screen scale. A longest side of 100 gives 5.4 and so
// 5, 120 gives 4.5 and so 4 (ties go to even), and 48 gives 11.25, capped to 8. An empty floor
// takes the cap instead of dividing by zero.
float radar_centred_scale(int32_t w, int32_t h) {
    const int32_t longest = std::max(w, h);
    if (longest <= 0) return 8.0f;
    return std::nearbyint(std::min(720.0f / static_cast<float>(longest) * 0.75f, 8.0f));
}

radar_t::radar_t(implement_t* owner, floor_source_t floor_source)
    : draw::node_t(kRadarPriority, 1.0f), implement(owner), floor(std::move(floor_source)) {
    if (g_data_file_table)
        texture =
            std::make_shared<graphic::file_texture_t>(GetDataPathA(g_data_file_table, 18, "battle\\radar"));
}

radar_t::~radar_t() = default;

void radar_t::advance(const inputter::state_t& state) {
    // Pausing freezes rings and blinking alike. Mode 1 does not: rings keep ageing while hidden,
    // and the next build drops those past one second.
    if (closed || !state.running) return;
    const double dt = state.step;
    pulse_clock += dt;
    for (pulse_t& p : pulses) p.age += dt;
    blink_clock += dt;
}

void radar_t::set_mode(int32_t new_mode) {
    if (new_mode == mode) return;
    const int32_t previous = mode;
    mode = new_mode;
    // The source may yield no floor. Mode 3 then falls back to the cap of 8, and nothing is
    // redrawn. Mode 1 leaves the scale as it was.
    stratum::floor_t* f = floor ? floor() : nullptr;
    if (mode == 2) scale = base_scale;
    if (mode == 3)
        scale = f != nullptr ? radar_centred_scale(f->width, f->height) : radar_centred_scale(0, 0);
    if (previous == 1 && mode != 1 && f != nullptr && f->rogue != nullptr) f->rogue->RedrawRadar();
}

// Refreshes the list only when the registry's serial has moved. Quads are drawn in list order, so
// higher kinds cover lower ones. A marker_kind changed without a new serial takes its new style at
// once but keeps its old place in the order.
void radar_t::rebuild_actors() {
    if (implement == nullptr || implement->actor_serial == actors_version) return;
    actors_version = implement->actor_serial;
    actors.clear();
    for (const auto& [unit, actor] : implement->actors) actors.push_back(actor);
    // Equal kinds may come in any order; keeping the registry's makes frames repeatable.
    std::stable_sort(actors.begin(), actors.end(),
                     [](const std::weak_ptr<actor_t>& a, const std::weak_ptr<actor_t>& b) {
                         return kind_of(a) < kind_of(b);
                     });
}

// Here c is the size of a cell in pixels, and the added half moves from the cell's corner to its
// centre. With c = 5, x0 = 100 and grid coordinate 10, x is 10.5 x 5 + 100 = 152.5.
void radar_t::place(const platform::d3d::Vector3& position, float x0, float y0, float& x, float& y) const {
    const float c = scale * graphic::settings::screen_scale;
    const float cx = stratum::world_to_grid_axis(position.x, stratum::grid_width, false);
    const float cy = stratum::world_to_grid_axis(position.z, stratum::grid_height, true);
    x = (cx + 0.5f) * c + x0;
    y = (cy + 0.5f) * c + y0;
}

void radar_t::add_quad(float cx, float cy, float half, uint32_t colour, int32_t quadrant) {
    // The last quad accepted starts at vertex 65532, so its highest index, 65535, still fits 16
    // bits. Further quads are dropped rather than letting indices wrap.
    if (vertices.size() + 4 > kMaxVertices) return;
    // The large map rounds its far edges outward; the device layer applies the
    // half-pixel rule to what we give it minus one half.
    const bool centred = mode == 3;
    // For cx = 152.5 and half = 4 the left edge is 147.5; the right edge is 155.5 on the small map
    // and 156.5 on the large one.
    const float left = std::floor(cx - half) - 0.5f;
    const float top = std::floor(cy - half) - 0.5f;
    const float right = (centred ? std::ceil(cx + half) : std::floor(cx + half)) - 0.5f;
    const float bottom = (centred ? std::ceil(cy + half) : std::floor(cy + half)) - 0.5f;
    // Bit 0 of the quadrant picks the right half of the atlas and bit 1 the lower half.
    const float u0 = (quadrant & 1) ? 0.5f : 0.0f, v0 = (quadrant & 2) ? 0.5f : 0.0f;
    const auto first = static_cast<uint16_t>(vertices.size());
    vertices.push_back({left, top, 0.0f, 1.0f, colour, u0, v0});
    vertices.push_back({right, top, 0.0f, 1.0f, colour, u0 + 0.5f, v0});
    vertices.push_back({left, bottom, 0.0f, 1.0f, colour, u0, v0 + 0.5f});
    vertices.push_back({right, bottom, 0.0f, 1.0f, colour, u0 + 0.5f, v0 + 0.5f});
    // The triangles share the diagonal from top left to bottom right but wind in opposite
    // directions, so render has to switch culling off.
    for (uint16_t k : {0, 1, 3, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(first + k));
}

void radar_t::build(float x0, float y0) {
    rebuild_actors();
    bool tick = false;
    // The clock starts at 10, so the first build ticks at once. Resetting to zero drops any
    // surplus, so a long gap between builds yields one tick, not several.
    if (pulse_clock >= 1.0) {
        pulse_clock = 0.0;
        tick = true;
    }
    vertices.clear();
    indices.clear();
    const float c = scale * graphic::settings::screen_scale;
    for (const auto& weak : actors) {
        const std::shared_ptr<actor_t> a = weak.lock();
        if (!a || !a->marker_shown || !unsuppressed(*a)) continue;
        const radar_style_t* style = radar_style(a->marker_kind);
        if (style == nullptr) continue;
        const platform::d3d::Vector3 position = a->radar_position().second;
        float x = 0, y = 0;
        place(position, x0, y0, x, y);
        uint32_t colour = style->colour;
        if (style->blink) {
            // Alpha follows |cos 3t|: full at 0, nothing near 0.52 s, full again near 1.05 s. At
            // 0.5 s, 255 becomes 18.
            const double alpha = static_cast<double>(colour >> 24) * std::fabs(std::cos(3.0 * blink_clock));
            colour = with_alpha(colour, float_to_i32(std::trunc(alpha)));
        }
        add_quad(x, y, style->scale * 0.725f * c, colour, style->quadrant);
        if (!tick || style->ring_limit == 0) continue;
        // The count is shared by all actors of a kind, not kept per actor: two shown actors of
        // kind 1 use up their four rings in two ticks. Unlimited kinds are not counted, so the
        // counter cannot overflow.
        int32_t& count = pulse_counts[static_cast<size_t>(a->marker_kind)];
        if (count >= style->ring_limit) continue;
        if (style->ring_limit != kRadarUnlimitedRings) ++count;
        pulses.push_back({a, 0.0, position, style});
    }
    for (auto it = pulses.begin(); it != pulses.end();) {
        if (it->age >= 1.0) {
            it = pulses.erase(it);
            continue;
        }
        // A ring follows its actor while that lives and finishes at the last known position
        // afterwards. It keeps the style it was born with.
        if (auto a = it->actor.lock()) it->position = a->radar_position().second;
        // Alpha falls from 192 through 152 at half a second towards 32, replacing the style's own
        // alpha. Meanwhile the side grows from 1.1 to 4.5 cells, times the style's scale.
        const uint32_t colour =
            with_alpha(it->style->colour, float_to_i32(std::trunc(192.0 - it->age * it->age * 160.0)));
        const float side = static_cast<float>(it->age * 3.4 + 1.1) * it->style->scale;
        float x = 0, y = 0;
        place(it->position, x0, y0, x, y);
        add_quad(x, y, side * 0.5f * c, colour, kRingQuadrant);
        ++it;
    }
}

void radar_t::render() {
    d3d::Device* device = D3DDevice();
    if (device == nullptr || indices.empty()) return;
    namespace rs = d3d::rs;
    {
        graphic::scoped_fvf_t fvf(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(1));
        graphic::scoped_render_state_t blend(rs::kAlphaBlendEnable, 1);
        graphic::scoped_render_state_t test(rs::kAlphaTestEnable, 0);
        graphic::scoped_render_state_t cull(rs::kCullMode, d3d::cull::kNone);
        graphic::scoped_sampler_state_t min_filter(0, d3d::ss::kMinFilter, d3d::filter::kLinear);
        graphic::scoped_sampler_state_t mag_filter(0, d3d::ss::kMagFilter, d3d::filter::kLinear);
        graphic::scoped_sampler_state_t mip_filter(0, d3d::ss::kMipFilter, d3d::filter::kNone);
        graphic::scoped_sampler_state_t address_u(0, d3d::ss::kAddressU, d3d::address::kClamp);
        graphic::scoped_sampler_state_t address_v(0, d3d::ss::kAddressV, d3d::address::kClamp);
        graphic::bind_texture(0, texture);
        device->DrawIndexedPrimitiveUP(d3d::Primitive::TriangleList, 0,
                                       static_cast<uint32_t>(vertices.size()),
                                       static_cast<uint32_t>(indices.size() / 3), indices.data(),
                                       d3d::Format::Index16, vertices.data(), sizeof(radar_vertex_t));
    }
}

void radar_t::draw(const draw::context_t&) {
    if (closed || mode == 1) return;
    // The map's tint and the markers' colours blend over the scene: whatever state the
    // scene's own drawing left (blending off, alpha from the texture alone) would show
    // them as opaque boxes.
    graphic::flat_draw_scope_t flat;
    graphic::begin_flat_draw(flat);
    namespace tss = d3d::tss;
    constexpr uint32_t kModulate = d3d::top::kModulate, kTexture = d3d::ta::kTexture,
                       kDiffuse = d3d::ta::kDiffuse;
    // Texture times vertex colour, for alpha as well as colour; without the alpha half, blinking
    // and ring fading would not show.
    const graphic::scoped_texture_stage_state_t stage0[] = {
        {0, tss::kColorOp, kModulate}, {0, tss::kColorArg1, kTexture}, {0, tss::kColorArg2, kDiffuse},
        {0, tss::kAlphaOp, kModulate}, {0, tss::kAlphaArg1, kTexture}, {0, tss::kAlphaArg2, kDiffuse},
        {0, tss::kTexCoordIndex, 0},
    };
    stratum::floor_t* f = floor ? floor() : nullptr;
    float map_w = 0, map_h = 0;
    const uint8_t placement = mode == 3 ? 1 : 0;
    if (f != nullptr && f->rogue != nullptr) {
        f->rogue->DrawRadar(scale, placement);
        f->rogue->DrawRadar(scale, placement);
        map_w = f->rogue->draw_width;
        map_h = f->rogue->draw_height;
    }
    float left = 0, top = 0, width = 0, height = 0;
    if (g_d3d_app) {
        const d3d::Viewport& vp = g_d3d_app->viewport;
        left = static_cast<float>(vp.x);
        top = static_cast<float>(vp.y);
        width = static_cast<float>(vp.width);
        height = static_cast<float>(vp.height);
    }
    // Mode 3 takes half the free space, which centres the map; mode 2 takes all of it, which
    // pushes the map to the far corner. A 400-pixel map in a 1280-pixel view starts at 440 or 880.
    const float d = placement == 1 ? 2.0f : 1.0f;
    build((width - map_w) / d + left, (height - map_h) / d + top);
    render();
    graphic::end_flat_draw(flat);
}

}  // namespace quenlow::Interface
