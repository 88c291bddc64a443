// Flipping decorations over an actor: the condition icons and the comic symbol.
//
// Both project the actor's head onto the screen every frame and show one picture of
// the image table there; with several pictures they take turns every half second in
// ascending id order, a single picture stays. The actor (icons) or the anger aura
// (symbol) owns the decoration; it registers itself in the scene core's per-frame and
// draw containers, which refer to it weakly. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/advancer.h"
#include "menu/draw/group.h"
#include "platform/d3d/math.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::Interface {

class actor_t;
class implement_t;

inline constexpr int32_t kDecorationPriority = 0x7FFF8000;
inline constexpr double kFlipSeconds = 0.5;

// Window pixels to layout units: the screen scale k and the letterbox origin.
struct screen_layout_t {
    float k = 1.0f;
    float origin_x = 0.0f, origin_y = 0.0f;
};
screen_layout_t current_screen_layout();

class patapata_images_t : public advancer::node_t, public draw::has_children_t {
public:
    patapata_images_t(std::weak_ptr<actor_t> owner, core::core_t* core, std::vector<int32_t> ids);
    // Registers the decoration and shows its first picture.
    void start(const std::shared_ptr<patapata_images_t>& self);

    void advance(const inputter::state_t& state) override;
    void prepare(const draw::context_t& parent) override;
    void draw(const draw::context_t& parent) override;

    virtual float image_scale(float cell_pixels) = 0;
    virtual std::pair<float, float> image_offset(float scale, float height) = 0;
    // The smallest id above the one on show, else the first; a single id is held.
    void next_image();
    void show(std::shared_ptr<draw::node_t> widget, bool hold);
    // Replaces the picture list (sorted, without duplicates).
    void set_ids(std::vector<int32_t> list);

    std::weak_ptr<actor_t> owner;
    double flip_timer = 0.0;
    std::shared_ptr<draw::node_t> current;
    int32_t last_x = 0, last_y = 0;
    float last_scale = -1.0f, last_height = -1.0f;
    core::core_t* core;
    std::vector<int32_t> ids;
    int32_t current_id = 0;

private:
    // Projects the head and lays the picture out; false when it is not on screen.
    void layout();
};

class conditions_t : public patapata_images_t {
public:
    using patapata_images_t::patapata_images_t;
    float image_scale(float cell_pixels) override;
    std::pair<float, float> image_offset(float scale, float height) override;
};

class manpu_t : public patapata_images_t {
public:
    manpu_t(std::weak_ptr<actor_t> owner, core::core_t* core, std::vector<int32_t> ids, float size);
    float image_scale(float cell_pixels) override;
    std::pair<float, float> image_offset(float scale, float height) override;

    float size;
    float size_factor;
};

// Made and started in the actor's core; null without a core or without ids.
std::shared_ptr<conditions_t> make_conditions(const std::shared_ptr<actor_t>& actor,
                                              std::vector<int32_t> ids);
std::shared_ptr<manpu_t> make_manpu(const std::shared_ptr<actor_t>& actor, std::vector<int32_t> ids,
                                    float size);

// The condition icons of the actor: an empty list drops them; a new list keeps the
// running turn unless the picture on show left it or a single picture was held.
void set_condition_icons(actor_t& actor, std::vector<int32_t> ids);

}  // namespace quenlow::Interface
