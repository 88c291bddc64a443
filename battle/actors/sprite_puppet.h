// Sprite figures for screens that show a unit outside the battle scene (the camp's
// figure view): the unit picture of a "btActor" record of kind 'S', drawn by a scene
// core at a screen position and scale, bobbing when the record floats.
//
// `load_puppet` registers the figure in the core's draw container (and, when it bobs,
// in its per-frame container); both refer to it weakly, so it shows while the caller
// holds it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/advancer.h"
#include "menu/draw/node.h"
#include "platform/d3d/math.h"

class ISprite;

namespace quenlow::core {
class core_t;
}

namespace quenlow::Interface {

class puppet_t {
public:
    virtual ~puppet_t() = default;
    virtual void set_alpha(double alpha) = 0;
    virtual void draw() = 0;
};

class sprite_puppet_t : public draw::node_t, public advancer::node_t, public puppet_t {
public:
    sprite_puppet_t(std::shared_ptr<ISprite> sprite, const platform::d3d::Vector2& position,
                    draw::priority_id priority);
    ~sprite_puppet_t() override;
    sprite_puppet_t(const sprite_puppet_t&) = delete;
    sprite_puppet_t& operator=(const sprite_puppet_t&) = delete;

    void set_alpha(double alpha) override;
    // Nothing while fully transparent.
    void draw() override;
    void draw(const draw::context_t&) override { draw(); }
    // Running steps only: 5 design pixels up and down, a period of pi seconds.
    void advance(const inputter::state_t& state) override;

    ISprite* sprite() const { return sprite_.get(); }
    platform::d3d::Vector2 base;
    double time = 0.0;

private:
    std::shared_ptr<ISprite> sprite_;  // null when the picture did not load: never drawn
};

// The figure of the record `id`; empty unless the record exists and is of kind 'S'.
std::shared_ptr<puppet_t> load_puppet(core::core_t& core, int32_t id, const platform::d3d::Vector2& position,
                                      float scale, draw::priority_id priority, double alpha);

}  // namespace quenlow::Interface
