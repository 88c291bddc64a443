/*
 * Builds a translucent curved ribbon with a head once, in the constructor, and draws it with its
 * outline on each render. Construction samples a parabola between the two points, projects the
 * samples to give each a width in pixels, then unprojects the edge points, so that the triangles
 * and the closed outline are kept in world space. Rendering uses the device's current transforms
 * for both, so they follow a moving camera. An arrow without geometry has an empty index list, and
 * rendering stops there.
 */
#include "battle/actors/arrow.h"

#include <cmath>
#include <deque>
#include <numbers>

#include "battle/actors/motions.h"
#include "graphics/d3d_app.h"
#include "graphics/render_scopes.h"
#include "graphics/settings.h"
#include "menu/widget/line.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

namespace d3d = platform::d3d;

namespace {

constexpr int32_t kRenderLayer = 7;
constexpr float kHalfWidth = 10.0f;    // screen pixels at scale 1, times the width factor
constexpr float kHeadBase = 3.0f;      // the head's base, in the same units
constexpr float kOutlineWidth = 1.5f;  // pixels at scale 1

}  // namespace

arrow_t::arrow_t(uint32_t colour, const d3d::Vector3& from, const d3d::Vector3& to, float height,
                 const projection_t& projection, float ui_scale) {
    // Set before the early return below, so that an arrow without geometry still carries its layer
    // when it is added to the scene.
    layer = kRenderLayer;
    // Fill keeps the colour at half alpha, the outline is opaque at half brightness: 0xFFFF0000
    // gives 0x7FFF0000 and 0xFF7F0000. The 7F masks stop a channel's lowest bit from shifting into
    // the next channel.
    const uint32_t fill = (colour & 0x00FFFFFFu) | ((colour >> 1) & 0x7F000000u);
    outline_colour = ((colour >> 1) & 0x007F7F7Fu) | 0xFF000000u;

    const d3d::Vector3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Coinciding (or unset) points have no arc and no head, and without a view there is
    // no width to measure: nothing to draw.
    if (!(length > 0.0f) || !std::isfinite(length) || !projection.projection_known) return;
    const bool steep = std::fabs(d.z) > 3.0f * std::fabs(d.x);
    const bool toward = d.z > 0.0f;

    // Heights are relative to `from`: 0 at the start, d.y at the end, and `height` above the
    // straight line halfway.
    const quadratic_t arc = quadratic_through(0.0f, 0.0f, length / 2, d.y / 2 + height, length, d.y);
    const auto point_at = [&](float t) {
        return d3d::Vector3{from.x + t * d.x, from.y + quadratic_at(arc, t * length), from.z + t * d.z};
    };

    // A steep end makes a short head, a flat long arrow a head of one sample.
    const float slope =
        std::fabs(quadratic_at(arc, length * 29.9f / 30.0f) - quadratic_at(arc, length * 30.1f / 30.0f));
    const float theta = std::atan2(slope, 0.2f);
    const int32_t m =
        std::max(1, float_to_i32(std::trunc(2500.0 / (std::sqrt(theta) + 1.0) / length / 30.0)));
    // m is the head's share of the samples. A flat end at length 10 gives 2500 / 10 / 30 = 8.3, so
    // m = 8 and n = 22. n stays within 1..29, which keeps both width divisions below away from
    // zero.
    const int32_t n = std::max(1, kSamples - m);
    head_start = n;

    const auto project = [&](const d3d::Vector3& p) {
        d3d::Vector3 s;
        d3d::Vec3Project(&s, p, &projection.viewport, nullptr, nullptr, &projection.view_projection);
        return s;
    };
    std::vector<d3d::Vector3> screen;
    screen.reserve(2 * (kSamples + 2));
    // Both edge points keep the middle's projected depth, so unprojecting puts them at the same
    // depth as the curve.
    const auto add_pair = [&](const d3d::Vector3& middle, float phi, float half) {
        const float cx = std::cos(phi) * half, cy = std::sin(phi) * half;
        screen.push_back({middle.x - cx, middle.y - cy, middle.z});
        screen.push_back({middle.x + cx, middle.y + cy, middle.z});
    };
    const float unit = ui_scale * kHalfWidth;
    for (int32_t i = 0; i <= kSamples; ++i) {
        const float fi = static_cast<float>(i);
        const d3d::Vector3 before = project(point_at((fi - 0.1f) / kSamples));
        const d3d::Vector3 middle = project(point_at(fi / kSamples));
        const d3d::Vector3 after = project(point_at((fi + 0.1f) / kSamples));
        // The direction on screen comes from points a tenth of a sample to either side; a quarter
        // turn makes it point across the ribbon. At the two ends one of these points lies just
        // beyond the arc.
        const float phi = std::atan2(after.y - before.y, after.x - before.x) - std::numbers::pi_v<float> / 2;
        // The half-width grows from 0.05 to 1 unit along the shaft and shrinks from the head's
        // base to 0.05 at the tip. With n = 22, sample 26 gets 2.95 * 4 / 8 + 0.05 = 1.525 units.
        float w;
        if (i <= n)
            w = n == 0 ? 0.95f : 0.95f * fi / static_cast<float>(n);
        else
            w = n == kSamples ? 2.95f : 2.95f * (fi - kSamples) / static_cast<float>(n - kSamples);
        add_pair(middle, phi, unit * (w + 0.05f));
        // Sample n gets a second, wider pair at the same place, which makes the step from shaft to
        // head. That gives 32 pairs in all.
        if (i == n) add_pair(middle, phi, unit * kHeadBase);
    }

    std::vector<d3d::Vector3> world(screen.size());
    d3d::Vec3UnprojectArray(world.data(), sizeof(d3d::Vector3), screen.data(), sizeof(d3d::Vector3),
                            &projection.viewport, nullptr, nullptr, &projection.view_projection,
                            screen.size());
    for (size_t k = 0; k + 1 < world.size(); k += 2) {
        d3d::Vector3 a = world[k], b = world[k + 1];
        // Keeps even vertices on one world-x side along the whole steep ribbon, so that
        // neighbouring pairs do not cross.
        if (steep && ((a.x > b.x) == toward)) std::swap(a, b);
        vertices.push_back({a.x, a.y, a.z, fill});
        vertices.push_back({b.x, b.y, b.z, fill});
    }
    const size_t pairs = vertices.size() / 2;
    // Two triangles join each pair to the next: 32 pairs give 31 quads, or 186 indices.
    for (size_t k = 0; k + 1 < pairs; ++k)
        for (uint16_t i : {0, 2, 1, 1, 2, 3}) indices.push_back(static_cast<uint16_t>(i + 2 * k));

    // One side forward, the other back: a loop around the ribbon.
    std::deque<d3d::Vector3> loop;
    // Even vertices go to the back and odd ones to the front, giving ..., 3, 1, 0, 2, ...;
    // repeating the first point afterwards closes the loop.
    for (size_t k = 0; k < vertices.size(); ++k) {
        const d3d::Vector3 p{vertices[k].x, vertices[k].y, vertices[k].z};
        if (k % 2 == 0)
            loop.push_back(p);
        else
            loop.push_front(p);
    }
    outline.assign(loop.begin(), loop.end());
    if (!outline.empty()) outline.push_back(outline.front());
    line = std::make_unique<widget::aa_line_drawer_t>();
    line->set_width(kOutlineWidth * ui_scale);
}

// Defined here because the header only declares the line drawer, and deleting it needs the
// complete type.
arrow_t::~arrow_t() = default;

void arrow_t::render() {
    d3d::Device* device = D3DDevice();
    if (!device || indices.empty()) return;
    // Depth is reset so that nothing drawn earlier hides the ribbon, while its own parts still
    // test against each other.
    device->Clear(0, nullptr, d3d::kClearZBuffer, 0, 1.0f, 0);
    {
        graphic::scoped_fvf_t fvf(d3d::fvf::kXyz | d3d::fvf::kDiffuse);
        graphic::scoped_texture_unbind_t texture;
        graphic::scoped_index_buffer_t index_buffer;
        graphic::scoped_stream_source_t stream;
        // The blend has no scope object here, so it is captured by hand and applied again after
        // the draw.
        std::shared_ptr<const graphic::raw_blend_ex_t> blend;
        const bool blend_saved = graphic::raw_blend_ex_t::capture(blend);
        graphic::default_blend_ex()->apply();
        graphic::scoped_world_transform_t world;
        graphic::scoped_world_transform_t::apply(d3d::Matrix::Identity());
        graphic::scoped_render_state_t states[] = {
            {d3d::rs::kAlphaBlendEnable, 1},
            {d3d::rs::kAlphaTestEnable, 0},
            {d3d::rs::kZEnable, 1},
            {d3d::rs::kZWriteEnable, 1},
            {d3d::rs::kZFunc, d3d::cmp::kLessEqual},
            {d3d::rs::kFogEnable, 0},
            {d3d::rs::kLighting, 0},
            {d3d::rs::kCullMode, d3d::cull::kNone},
        };
        device->DrawIndexedPrimitiveUP(d3d::Primitive::TriangleList, 0,
                                       static_cast<uint32_t>(vertices.size()),
                                       static_cast<uint32_t>(indices.size() / 3), indices.data(),
                                       d3d::Format::Index16, vertices.data(), sizeof(vertex_t));
        if (blend_saved && blend) blend->apply();
    }
    if (!line || outline.size() < 2) return;
    // The outline in screen space, over everything drawn before it.
    d3d::Matrix view, projection, combined;
    d3d::Viewport viewport;
    if (device->GetTransform(d3d::ts::kView, &view) != d3d::kOk ||
        device->GetTransform(d3d::ts::kProjection, &projection) != d3d::kOk ||
        device->GetViewport(&viewport) != d3d::kOk)
        return;
    d3d::MatrixMultiply(&combined, view, projection);
    std::vector<d3d::Vector3> screen(outline.size());
    d3d::Vec3ProjectArray(screen.data(), sizeof(d3d::Vector3), outline.data(), sizeof(d3d::Vector3),
                          &viewport, nullptr, nullptr, &combined, outline.size());
    graphic::scoped_render_state_t z_off(d3d::rs::kZEnable, 0);
    for (size_t k = 1; k < screen.size(); ++k)
        line->draw({screen[k - 1].x - 0.5f, screen[k - 1].y - 0.5f}, {screen[k].x - 0.5f, screen[k].y - 0.5f},
                   outline_colour);
}

// A non-null result does not mean that something is drawn: an arrow without geometry is registered
// and returned too.
std::shared_ptr<arrow_t> make_arrow(core::has_3d_t* scene, const d3d::Vector3& from, const d3d::Vector3& to,
                                    float height) {
    if (!scene) return nullptr;
    auto arrow = std::make_shared<arrow_t>(0xFFFF0000u, from, to, height, scene->layer().scene_projection(),
                                           graphic::settings::screen_scale);
    scene->layer().add_rendered(arrow);
    return arrow;
}

}  // namespace quenlow::Interface
