/*
 * Builds a bobbing or still sprite figure from an actor record and feeds it to a core's draw and
 * per-frame passes. Both passes work on one shared sprite: a step writes its position, and drawing
 * only raises its visible flag around the draw call. The resting position stays apart in `base`,
 * so the bob is an offset from it.
 */
#include "battle/actors/sprite_puppet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/actors/actor_record.h"
#include "engine/core.h"
#include "graphics/settings.h"
#include "graphics/sprite.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

namespace {

constexpr int32_t kSpriteKind = 'S';
constexpr uint32_t kAnimationFlags = 24;  // playing, looping
constexpr int32_t kBlendMode = 2;
constexpr double kBobPixels = 5.0;

// The clamp follows the conversion, so an alpha beyond 0..1 ends at the nearest limit: 1.2 gives
// about 306, stored as 255.
uint32_t alpha_byte(double value) {
    return static_cast<uint32_t>(std::clamp(float_to_i32(value), 0, 255));
}

void set_alpha_byte(ISprite& sprite, uint32_t alpha) {
    sprite.colour = (sprite.colour & 0x00FFFFFFu) | (alpha << 24);
}

}  // namespace

sprite_puppet_t::sprite_puppet_t(std::shared_ptr<ISprite> sprite, const platform::d3d::Vector2& position,
                                 draw::priority_id priority)
    : draw::node_t(priority, 1.0f), base(position), sprite_(std::move(sprite)) {
    // The constructor's priority orders drawing only; stepping uses 0.
    advancer::node_t::priority = 0;
}

sprite_puppet_t::~sprite_puppet_t() = default;

void sprite_puppet_t::set_alpha(double alpha) {
    if (sprite_) set_alpha_byte(*sprite_, alpha_byte(alpha * 255.0 + 0.5));
}

void sprite_puppet_t::draw() {
    if (!sprite_ || (sprite_->colour >> 24) == 0) return;
    // Visible for this call only: the frame's pass over undrawn sprites leaves it alone.
    sprite_->flags |= sprite_flag::kVisible;
    sprite_->Draw(true);
    sprite_->flags &= ~sprite_flag::kVisible;
}

void sprite_puppet_t::advance(const inputter::state_t& state) {
    if (!state.running || !sprite_) return;
    time += 2.0 * state.step;
    const double k = static_cast<double>(graphic::settings::screen_scale);
    // Written from `base` on every step, so the bob cannot drift. With screen_scale 2, `time` at
    // pi/2 puts y 10 pixels past base.y.
    sprite_->x = base.x;
    sprite_->y = static_cast<float>(base.y + std::sin(time) * kBobPixels * k);
}

std::shared_ptr<puppet_t> load_puppet(core::core_t& core, int32_t id, const platform::d3d::Vector2& position,
                                      float scale, draw::priority_id priority, double alpha) {
    const actorinf_t* found = find_actorinf(id);
    if (found == nullptr) return nullptr;
    const actor_record_t record{found};
    if (record.kind() != kSpriteKind) return nullptr;

    char path[32];
    // Padded to three digits: number 7 asks for unit\ch007.
    std::snprintf(path, sizeof path, "unit\\ch%03d", record.number());
    std::shared_ptr<ISprite> sprite = ISprite::CreateFromFile(path, 3);
    if (sprite) {
        // The first name the sprite accepts wins, so the order is the preference.
        for (const char* name : {"STAND_1", "RUN_1", "BASIC_1"})
            if (sprite->SetAnimation(name, kAnimationFlags, 0.0)) break;
        sprite->x = position.x;
        sprite->y = position.y;
        sprite->scale_x = sprite->scale_y = scale;
        sprite->blend_mode = kBlendMode;
        set_alpha_byte(*sprite, alpha_byte(alpha * 255.0));
    }
    // Made even when the picture failed to load, so a non-null result does not prove there is
    // something to see.
    auto figure = std::make_shared<sprite_puppet_t>(std::move(sprite), position, priority);
    core.draw_nodes.add(std::static_pointer_cast<draw::node_t>(figure));
    if (record.has(kFloating)) core.advancers.add(std::static_pointer_cast<advancer::node_t>(figure));
    return figure;
}

}  // namespace quenlow::Interface
