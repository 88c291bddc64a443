// Drawing a puppet: modifiers into a colour and alpha, the placement pulled towards
// the camera, the special passes, inverted colours of model meshes, round shadows,
// and the render list that draws puppets.
#include <algorithm>
#include <cmath>

#include "graphics/d3d_app.h"
#include "graphics/render_scopes.h"
#include "graphics/shared_values.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"
#include "puppet/articulated/render_context.h"
#include "puppet/puppet.h"

namespace quenlow::render {

// A null node is ignored. The list keeps only a weak reference, and the bumped counter makes the
// next draw sort again.
void list_t::add(const std::shared_ptr<node_t>& node) {
    if (!node) return;
    nodes_.push_back(node);
    ++resort_;
}

// All nodes finish draw before the first pass starts, and each pass kind runs over all nodes
// before the next kind. Node code may therefore rely in draw_pass on what its own draw has just
// computed.
void list_t::draw(const draw_context_t& context, const std::vector<int32_t>& passes) {
    // Held for the frame: a node may leave (or its owner let go) while drawn.
    std::vector<std::shared_ptr<node_t>> nodes;
    nodes.reserve(nodes_.size());
    for (const auto& w : nodes_)
        if (auto n = w.lock()) nodes.push_back(std::move(n));
    if (sorted_at_ != resort_) {
        sorted_at_ = resort_;
        // A floor node counts as a hair farther than its depth: enough to go beneath a
        // figure on its cell (the same depth up to rounding), far below a cell's depth.
        constexpr double kFloorBias = 1e-5;
        const auto key = [](const node_t& n) {
            return static_cast<double>(n.depth_key) + (n.on_floor ? kFloorBias : 0.0);
        };
        // Farthest goes first, and the stable sort leaves nodes of equal key in their previous
        // order. With both depths at 0.98, a floor node gets the key 0.98001 and is drawn before
        // the figure standing on it.
        std::stable_sort(nodes.begin(), nodes.end(),
                         [&](const auto& a, const auto& b) { return key(*a) > key(*b); });
    }
    // Writing the survivors back drops expired entries and keeps the sorted order for frames that
    // skip the sort. It has to come before the draw calls: a node added while drawing is then
    // appended to the new list instead of being overwritten.
    nodes_.assign(nodes.begin(), nodes.end());
    for (const auto& n : nodes) n->draw(context);
    for (int32_t kind : passes)
        for (const auto& n : nodes) n->draw_pass(pass_t{kind, false});
}

}  // namespace quenlow::render

namespace quenlow::puppet {

namespace d3d = platform::d3d;

namespace {

// Clamps before converting, so the result fits a byte; 0.5 gives 0.5 * 255 + 0.5 = 128.
uint8_t ChannelByte(float c) {
    if (c >= 1) return 255;
    if (c <= 0) return 0;
    return static_cast<uint8_t>(float_to_i32(c * 255.0f + 0.5f));
}

// A unit square around the origin in the ground plane, so the scale applied in draw is directly
// the shadow's edge length.
constexpr d3d::Vector3 kShadowCorners[4] = {
    {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}};
constexpr float kShadowUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
// Two triangles sharing the edge between corners 1 and 2, both wound the same way.
constexpr uint16_t kShadowIndices[6] = {0, 2, 1, 3, 1, 2};

// Weak, so the batch goes away with its last holder and the next request builds a new one.
std::weak_ptr<core::ROUND_SHADOW::shadow_t> g_shadow_batch;

}  // namespace

// ---- shadows -------------------------------------------------------------------------------------

std::shared_ptr<core::ROUND_SHADOW::shadow_t> shadow_batch(scene_i* scene) {
    if (auto batch = g_shadow_batch.lock()) return batch;
    auto batch = std::make_shared<core::ROUND_SHADOW::shadow_t>();
    // Without the data file table the batch is still made, only with no texture.
    if (g_data_file_table) {
        auto texture =
            std::make_shared<graphic::file_texture_t>(GetDataPathA(g_data_file_table, 18, "battle\\shadow"));
        texture->load();
        batch->texture = texture;
    }
    g_shadow_batch = batch;
    if (scene) scene->add_shadow_batch(batch);
    return batch;
}

shadow_t::shadow_t(const std::shared_ptr<core::ROUND_SHADOW::shadow_t>& b, const d3d::Vector3& o,
                   std::vector<std::unique_ptr<locater_t>> l, float dark, float s)
    : batch(b), locaters(std::move(l)), darkness(dark), offset(o), size(s) {
    offset_used = o.x != 0 || o.y != 0 || o.z != 0;
    for (int i = 0; i < 4; ++i) {
        vertices[i].u = kShadowUv[i][0];
        vertices[i].v = kShadowUv[i][1];
    }
}

void shadow_t::set_alpha(int32_t drawn_alpha) {
    alpha_input = drawn_alpha;
    // Example: drawn alpha 255 at opacity 2 gives a = 510, hence 510 / 255 + 1 = 3 layers of alpha
    // 170 each. The + 1 keeps the layer count above zero and each layer's alpha below 255. Until
    // the first draw the opacity is 0, so the result is one fully transparent layer.
    const int32_t a = std::max(0, float_to_i32(static_cast<float>(drawn_alpha) * opacity));
    // A shadow darker than one layer allows is drawn as several identical layers.
    layers = a / 255 + 1;
    colour = (static_cast<uint32_t>(a / layers) << 24) | 0xFFFFFFu;
    for (auto& v : vertices) v.colour = colour;
}

// The centre is the puppet's own position without locaters, the locater itself with one, the
// midpoint with two, and the centre of the bounding sphere with three or more. The sphere's radius
// is not used; the quad's size comes from the follow scale and `size` alone.
void shadow_t::draw() {
    d3d::Vector3 centre = follow_position;
    if (locaters.size() == 1) {
        centre = locaters[0]->position();
    } else if (locaters.size() == 2) {
        const d3d::Vector3 a = locaters[0]->position(), b = locaters[1]->position();
        // Only x and z are averaged; the height stays that of the puppet.
        centre = {(a.x + b.x) * 0.5f, centre.y, (a.z + b.z) * 0.5f};
    } else if (locaters.size() >= 3) {
        std::vector<d3d::Vector3> points;
        for (auto& l : locaters) points.push_back(l->position());
        float radius = 0;
        d3d::ComputeBoundingSphere(points.data(), points.size(), sizeof(d3d::Vector3), &centre, &radius);
    }
    if (offset_used) centre.x += offset.x, centre.z += offset.z;

    // last_scale starts as NaN, which equals nothing, so the first draw always computes the
    // opacity.
    const bool scale_changed = !(follow_scale == last_scale);
    if (scale_changed) {
        last_scale = follow_scale;
        // The cube root lets opacity grow much more slowly than size, and the cap is reached once
        // scale times size is 3.375. With darkness 60, a product of 1 gives opacity 0.6 and a
        // product of 8 gives 1.5 * 60 / 100 = 0.9.
        const float f = std::min(1.5f, std::cbrt(follow_scale * size));
        opacity = f * darkness / 100.0f;
        // The vertex colour and layer count have the old opacity baked in, so they are rebuilt
        // from the remembered alpha.
        set_alpha(alpha_input);
    }
    if (scale_changed || centre.x != last_position.x || centre.y != last_position.y ||
        centre.z != last_position.z) {
        last_position = centre;
        d3d::Matrix s, t;
        d3d::MatrixScaling(&s, follow_scale * size, 0, follow_scale * size);
        // The quad lies at height 0.2 whatever the centre's height; only offset.y, added to the
        // corners below, raises or lowers it.
        d3d::MatrixTranslation(&t, centre.x, 0.2f, centre.z);
        transform = s * t;
        for (int i = 0; i < 4; ++i) {
            d3d::Vector3 p;
            d3d::Vec3TransformCoord(&p, kShadowCorners[i], transform);
            if (offset_used) p.y += offset.y;
            vertices[i].x = p.x, vertices[i].y = p.y, vertices[i].z = p.z;
        }
    }
    // The alpha tested is that of a single layer, and 8 or less is not worth a quad. The frame
    // stamp keeps a puppet drawn twice in one batch frame from adding its shadow twice.
    if ((colour >> 24) <= 8 || !batch || appended_frame == batch->draw_counter) return;
    appended_frame = batch->draw_counter;
    // Taken before the vertices are pushed, so the indices point at the four about to be added.
    // Layers repeat only indices: two layers add 12 indices but still 4 vertices.
    const uint16_t base = static_cast<uint16_t>(batch->vertices.size());
    for (int32_t layer = 0; layer < layers; ++layer)
        for (uint16_t i : kShadowIndices) batch->indices.push_back(static_cast<uint16_t>(base + i));
    for (const auto& v : vertices) batch->vertices.push_back(v);
}

void implement_t::set_shadow(float size, const d3d::Vector3& offset, float darkness) {
    const auto scene = scene_.lock();
    // Written as a negation so that a NaN size is refused too. On refusal an existing shadow stays
    // as it was.
    if (!(size > 0) || !scene) return;
    std::vector<std::unique_ptr<locater_t>> locaters;
    // The definition's shadow entries are indices into its list of locater names. Entries out of
    // range, or for which no locater can be made, are skipped; if none remain, the shadow follows
    // the puppet's position.
    for (uint32_t index : definition_->shadows) {
        if (index >= definition_->locaters.size()) continue;
        if (auto l = make_locater(definition_->locaters[index].c_str())) locaters.push_back(std::move(l));
    }
    shadow_ =
        std::make_shared<shadow_t>(shadow_batch(scene.get()), offset, std::move(locaters), darkness, size);
    // draw passes alpha on only when it differs from the shadow's alpha_input, and the shadow's
    // first draw reuses that value for its colour, so it is seeded here.
    shadow_->set_alpha(drawn_alpha_);
}

// ---- the draw step ---------------------------------------------------------------------------------

void implement_t::apply_modifiers() {
    // While the list exists it overwrites `colour` every draw. Red, green and blue take the
    // minimum over the live modifiers and alpha takes the product: reds 1 and 0.4 give 0.4, alphas
    // 0.5 and 0.5 give 0.25, stored as 64.
    if (colour_mods_) {
        int32_t live = 0;
        float r = 1, g = 1, b = 1, a = 1;
        std::erase_if(*colour_mods_, [&](const auto& w) {
            const auto c = w.lock();
            if (!c) return true;
            if (live++ == 0)
                r = (*c)[0], g = (*c)[1], b = (*c)[2], a = (*c)[3];
            else
                r = std::min(r, (*c)[0]), g = std::min(g, (*c)[1]), b = std::min(b, (*c)[2]), a *= (*c)[3];
            return false;
        });
        colour = (static_cast<uint32_t>(ChannelByte(a)) << 24) |
                 (static_cast<uint32_t>(ChannelByte(r)) << 16) |
                 (static_cast<uint32_t>(ChannelByte(g)) << 8) | ChannelByte(b);
        // When the last modifier has expired, the colour returns to opaque white once and the list
        // is dropped; from then on a colour written by the owner is left alone.
        if (live == 0) {
            colour = 0xFFFFFFFFu;
            colour_mods_.reset();
        }
    }
    if (brightness_mods_) {
        brightness = 1;
        std::erase_if(*brightness_mods_, [&](const auto& w) {
            const auto v = w.lock();
            if (v) brightness *= *v;
            return !v;
        });
        // With nobody left the product is 1, so brightness is already neutral when the list goes;
        // the alpha factor below works the same way.
        if (brightness_mods_->empty()) brightness_mods_.reset();
    }
    if (alpha_mods_) {
        double product = 1;
        std::erase_if(*alpha_mods_, [&](const auto& w) {
            const auto v = w.lock();
            if (v) product *= *v;
            return !v;
        });
        alpha_factor = static_cast<float>(product);
        if (alpha_mods_->empty()) alpha_mods_.reset();
    }
}

// Moves the point along the line to the eye by d and shrinks both scales by the same ratio, so in
// perspective the figure keeps its place and size on screen while its depth changes. A negative d
// pushes it away instead.
void implement_t::pull(d3d::Vector3* p, float* h, float* v, float d) const {
    if (!g_d3d_app) return;
    const d3d::Vector3 eye = g_d3d_app->eye;
    const d3d::Vector3 to = *p - eye;
    const float distance = d3d::Vec3Length(to);
    if (distance == 0) return;
    // The pull stops 5 units from the eye, and a point already nearer is not pulled at all. From
    // distance 20, d = 4 gives 16 and ratio 0.8, d = 18 gives 5 and ratio 0.25; from distance 3, d
    // = 1 leaves 3.
    const float wanted = std::max(std::min(distance, 5.0f), distance - d);
    if (!(wanted > 0)) return;
    const float ratio = wanted / distance;
    *p = eye + to * ratio;
    *h *= ratio;
    *v *= ratio;
}

void implement_t::draw(const render::draw_context_t& context) {
    apply_modifiers();
    // Skips only when the puppet was already hidden; the draw in which the factor first reaches
    // zero goes on, so the new alpha still gets through.
    if (!visible_ && alpha_factor <= 0) {
        drawn_alpha_ = 0;
        return;
    }
    visible_ = alpha_factor > 0;
    int32_t a = static_cast<int32_t>(colour >> 24);
    if (alpha_factor < 1) a = float_to_i32(static_cast<float>(a) * alpha_factor + 0.5f);
    const int32_t previous = drawn_alpha_;
    drawn_alpha_ = a;
    // A fall to zero alpha is passed to the part and the shadow's colour once; only repeated zeros
    // are skipped.
    if (a == 0 && previous == 0) return;
    if (shadow_ && a != shadow_->alpha_input) shadow_->set_alpha(a);

    uint32_t rgb = colour & 0xFFFFFFu;
    // Brightness can only darken: 1 or more leaves the colour unchanged, and alpha is not
    // affected.
    if (brightness <= 0) {
        rgb = 0;
    } else if (brightness < 1) {
        rgb = 0;
        for (int shift = 16; shift >= 0; shift -= 8) {
            const float c = static_cast<float>((colour >> shift) & 0xFF) * brightness + 0.5f;
            rgb |= static_cast<uint32_t>(float_to_i32(c)) << shift;
        }
    }
    drawn_colour_ = (static_cast<uint32_t>(a) << 24) | rgb;

    const float v = scale * vertical_scale;
    const float h = scale * horizontal_scale;
    // The local offset grows with the puppet's scales, the base position does not.
    d3d::Vector3 p{local_offset.x * h + base_position.x, local_offset.y * v + base_position.y,
                   local_offset.z * h + base_position.z};
    drawn_v_ = v, drawn_h_ = h;
    drawn_position_ = p;

    articulated::ViewSnapshot captured;
    const articulated::ViewSnapshot* view = context.view;
    if (!view) {
        captured.Capture();
        view = &captured;
    }
    // The render list reads depth_key before it calls draw, so a depth found here can affect the
    // order only from a later list draw on.
    const float depth = view->Project(p).z;
    if (depth != depth_key) {
        depth_key = depth;
        if (auto scene = scene_.lock()) scene->count_resort();
    }
    if (extra_front_ != 0)
        alternative_ = alternative_t{local_offset.y * v, h, v, p};
    else
        alternative_.reset();

    d3d::Vector3 drawn = p;
    float ph = h, pv = v;
    // The pull is the front offset less the height the figure is already raised by, both scaled: v
    // = 2, front 1 and local y 0.25 give 2 - 0.5 = 1.5. A figure raised by more than its front
    // offset is not moved.
    const float d = std::max(0.0f, v * front_in_effect_ - local_offset.y * v);
    if (d != 0) pull(&drawn, &ph, &pv, d);
    if (draw_hook_) draw_hook_(0);
    part_->draw(&context, drawn, ph, pv, 0, 0, ground_height, drawn_colour_);
    if (draw_hook_) draw_hook_(1);

    if (shadow_) {
        // The shadow gets the position and scale from before the pull; otherwise it would slide
        // towards the camera with the figure.
        shadow_->follow_position = p;
        shadow_->follow_scale = h;
        if (a > 0) shadow_->draw();
    }
}

void implement_t::draw_pass(const render::pass_t& pass) {
    // Uses the alpha left by the latest draw, so draw has to run first in the frame.
    part_->draw_pass(pass, drawn_alpha_, this);
}

void implement_t::get_override(placement_t* out) {
    // Without an extra front offset, `out` is left untouched.
    if (!alternative_) return;
    out->position = alternative_->position;
    out->horizontal = alternative_->h;
    out->vertical = alternative_->v;
    // Starts again from the unpulled placement with the extra offset included. Unlike in draw, the
    // distance is not clamped at zero, so a negative extra offset can push the placement back.
    const float d = (extra_front_ + front_in_effect_) * alternative_->v - alternative_->vertical_offset;
    pull(&out->position, &out->horizontal, &out->vertical, d);
}

// The last live flag in the list decides alone, even when it is false. Expired flags are removed
// only from the back, until a live one is found.
bool implement_t::is_inverted() {
    while (!invert_flags_.empty()) {
        if (const auto flag = invert_flags_.back().lock()) return *flag;
        invert_flags_.pop_back();
    }
    return false;
}

bool implement_t::model_render_hook(bool flag, int32_t kind, int32_t a, int32_t b) {
    if (!owner_) return false;
    // Ends the scope kept for the previous mesh before anything else is drawn, so that it does not
    // reach into the render callback or the next mesh.
    pending_negative_.reset();
    if (render_callback_) {
        model_render_callback_param_t param;
        param.owner = owner_;
        param.flag = flag;
        param.kind = kind;
        param.a = a;
        param.b = b;
        if (render_callback_(param)) return true;
    }
    const bool inverted_kind = kind == 1 || kind == 2 || kind == 3 || (kind >= 8 && kind <= 11);
    if (flag && inverted_kind && is_inverted())
        pending_negative_ = std::make_unique<graphic::negative_scope_t>();
    return false;
}

}  // namespace quenlow::puppet
