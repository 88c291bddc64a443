/*
 * Shows a picture over an actor and swaps it on a timer, with the scale and offset supplied by two
 * derived kinds. The make functions build a decoration and call start, which registers it with the
 * core and shows the first picture; from then on advance drives the swaps and prepare drives the
 * placement. Placement projects the actor's position, asks image_scale and then image_offset, and
 * stores the result as a matrix. The sorted id list and current_id together decide which picture
 * comes next.
 */
#include "battle/actors/decorations.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/actors/actor.h"
#include "battle/actors/implement.h"
#include "engine/core.h"
#include "graphics/draw_device.h"
#include "graphics/settings.h"
#include "menu/widget/image.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

namespace d3d = platform::d3d;

namespace {

// Infinity less a finite step is still infinity, so a held picture never reaches its flip.
constexpr double kNever = std::numeric_limits<double>::infinity();

void sort_unique(std::vector<int32_t>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

screen_layout_t current_screen_layout() {
    screen_layout_t layout;
    const float k = graphic::settings::screen_scale;
    // A zero, negative, infinite or NaN scale leaves k at 1, because the callers divide by k.
    if (k > 0.0f && std::isfinite(k)) layout.k = k;
    if (graphic::draw_device) {
        const d3d::Rect view = graphic::draw_device->design_area_rect();
        layout.origin_x = static_cast<float>(view.left);
        layout.origin_y = static_cast<float>(view.top);
    }
    return layout;
}

// ---- flipping images ----------------------------------------------------------------------

patapata_images_t::patapata_images_t(std::weak_ptr<actor_t> owner_actor, core::core_t* scene_core,
                                     std::vector<int32_t> list)
    : draw::has_children_t(kDecorationPriority, 0.0f),
      owner(std::move(owner_actor)),
      core(scene_core),
      ids(std::move(list)) {
    sort_unique(ids);
}

void patapata_images_t::start(const std::shared_ptr<patapata_images_t>& self) {
    if (core) {
        core->advancers.add(
            std::shared_ptr<advancer::node_t>(self, static_cast<advancer::node_t*>(self.get())));
        core->draw_nodes.add(
            std::shared_ptr<draw::node_t>(self, static_cast<draw::has_children_t*>(self.get())));
    }
    // Starting from 0 makes next_image pick the lowest id when the ids are positive.
    current_id = 0;
    next_image();
}

void patapata_images_t::set_ids(std::vector<int32_t> list) {
    ids = std::move(list);
    sort_unique(ids);
}

void patapata_images_t::advance(const inputter::state_t& state) {
    if (!state.running) return;
    flip_timer -= state.step;
    // One step flips at most once, and the timer restarts at the full half second without carrying
    // over the overshoot.
    if (flip_timer <= 0.0) next_image();
}

void patapata_images_t::next_image() {
    if (ids.empty()) return;
    int32_t id = ids.front();
    if (ids.size() > 1) {
        // With ids {3, 7, 9}, 7 is followed by 9, and 9 by 3 again. The search also works if
        // current_id has left the list: after 7, {3, 9} gives 9.
        const auto above = std::upper_bound(ids.begin(), ids.end(), current_id);
        if (above != ids.end()) id = *above;
    }
    current_id = id;
    show(std::make_shared<widget::image_box_t>(id, d3d::Vector2{0.0f, 0.0f}, 1.0, 1.0f), ids.size() == 1);
}

void patapata_images_t::show(std::shared_ptr<draw::node_t> widget, bool hold) {
    flip_timer = hold ? kNever : kFlipSeconds;
    current = std::move(widget);
    if (current) add(current);
}

void patapata_images_t::layout() {
    auto actor = owner.lock();
    if (!actor || !actor->figure) return;
    auto implement = actor->implement.lock();
    const auto* projection = implement ? implement->screen_projection() : nullptr;
    if (!projection) {
        alpha = 0.0;
        return;
    }
    const float h = actor->height();
    const vec3 p = actor->figure->position;
    const float n = static_cast<float>(std::max(actor->cells, 1) - 1);
    // The first two points are the actor's base and top. The last two span 5 units sideways,
    // raised by 5 for each cell beyond the first, and their projected distance is the cell width
    // in pixels.
    const vec3 points[4] = {
        p, {p.x, p.y + h, p.z}, {p.x, p.y + 5.0f * n, p.z}, {p.x + 5.0f, p.y + 5.0f * n, p.z}};
    vec3 screen[4];
    d3d::Vec3ProjectArray(screen, sizeof(vec3), points, sizeof(vec3), &projection->viewport, nullptr, nullptr,
                          &projection->view_projection, 4);
    const float depth = screen[1].z;
    // Written as a negated range test so that a NaN depth hides the picture too.
    if (!(depth > 0.0f && depth < 1.0f)) {
        alpha = 0.0;
        return;
    }
    set_priority(kDecorationPriority, depth);
    const float w = std::fabs(screen[3].x - screen[2].x);
    const float s = image_scale(w);
    const int32_t x = float_to_i32(round_half_even_f(screen[0].x));
    const int32_t y = float_to_i32(round_half_even_f(screen[0].y));
    // The matrix is rebuilt only when the scale, the height or the whole-pixel position changes,
    // so movement below a pixel costs nothing.
    if (s != last_scale || h != last_height || x != last_x || y != last_y) {
        last_scale = s;
        last_height = h;
        last_x = x;
        last_y = y;
        const auto [ox, oy] = image_offset(s, h);
        const screen_layout_t screen_space = current_screen_layout();
        d3d::Matrix scaling, translation;
        d3d::MatrixScaling(&scaling, s, s, 1.0f);
        // With x 740, origin 100 and k 2, the picture lands at 320 plus ox. Scaling is multiplied
        // in first, so it does not stretch this offset.
        d3d::MatrixTranslation(&translation,
                               (static_cast<float>(x) - screen_space.origin_x) / screen_space.k + ox,
                               (static_cast<float>(y) - screen_space.origin_y) / screen_space.k + oy, 0.0f);
        auto m = std::make_shared<d3d::Matrix>();
        d3d::MatrixMultiply(m.get(), scaling, translation);
        bone = m;
    }
    // Set on every visible pass, even with an unchanged matrix, so the picture follows the
    // figure's fade and returns after being hidden.
    alpha = actor->figure->alpha();
}

// The layout is worked out in the prepare pass, so that the pictures build their
// geometry with this frame's transform.
void patapata_images_t::prepare(const draw::context_t& parent) {
    layout();
    draw::has_children_t::prepare(parent);
}

void patapata_images_t::draw(const draw::context_t& parent) {
    draw::has_children_t::draw(parent);
}

// ---- the condition icons and the comic symbol ----------------------------------------------

float conditions_t::image_scale(float cell_pixels) {
    // A cell 128 pixels wide at k 1 gives 1 / 1.25 = 0.8.
    return cell_pixels * 0.0078125f / (current_screen_layout().k * 125.0f / 100.0f);
}

std::pair<float, float> conditions_t::image_offset(float scale, float height) {
    // Scale 0.8 and height 2 give 40 to the right and 36 upwards, as screen y grows downwards.
    return {scale * 5.0f * 10.0f, -height * scale * 22.5f};
}

manpu_t::manpu_t(std::weak_ptr<actor_t> owner_actor, core::core_t* scene_core, std::vector<int32_t> list,
                 float size_value)
    : patapata_images_t(std::move(owner_actor), scene_core, std::move(list)),
      size(size_value),
      size_factor(size_value / 80.0f) {}

float manpu_t::image_scale(float cell_pixels) {
    // image_offset divides by this factor, so image_scale has to run first and size must not be
    // zero.
    size_factor = size / 80.0f;
    return size_factor * cell_pixels / (current_screen_layout().k * 125.0f / 100.0f);
}

std::pair<float, float> manpu_t::image_offset(float scale, float height) {
    // The size cancels out here, so a larger symbol keeps the same offset: size 80, a 96 pixel
    // cell and k 1 give scale 76.8 and t 0.8.
    const float t = scale / (size_factor * 96.0f);
    return {t * -5.0f * 7.0f, -height * t * 22.5f};
}

std::shared_ptr<conditions_t> make_conditions(const std::shared_ptr<actor_t>& actor,
                                              std::vector<int32_t> ids) {
    if (!actor || ids.empty()) return nullptr;
    auto icons = std::make_shared<conditions_t>(actor, actor->core, std::move(ids));
    icons->start(icons);
    return icons;
}

std::shared_ptr<manpu_t> make_manpu(const std::shared_ptr<actor_t>& actor, std::vector<int32_t> ids,
                                    float size) {
    if (ids.empty()) return nullptr;
    auto symbol = std::make_shared<manpu_t>(actor, actor ? actor->core : nullptr, std::move(ids), size);
    symbol->start(symbol);
    return symbol;
}

void set_condition_icons(actor_t& actor, std::vector<int32_t> ids) {
    if (ids.empty()) {
        actor.conditions.reset();
        return;
    }
    if (!actor.conditions) {
        actor.conditions = make_conditions(actor.pre_shared_from_this(), std::move(ids));
        return;
    }
    conditions_t& icons = *actor.conditions;
    icons.set_ids(std::move(ids));
    const bool shown_left = !std::binary_search(icons.ids.begin(), icons.ids.end(), icons.current_id);
    // A running turn has at most 0.5 left, so a timer above 1 means a held picture. Going from {7}
    // to {7, 9} therefore shows 9 at once.
    if (icons.flip_timer > 1.0 || shown_left) {
        icons.flip_timer = -1.0;
        icons.next_image();
    }
}

}  // namespace quenlow::Interface
