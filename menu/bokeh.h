// The blurred backdrop behind a menu frame: the part of the back buffer under the
// frame's centre is copied into a texture and drawn back nine times with small
// offsets and weights, a softened and slightly darkened copy like frosted glass.
//
// All blur objects share one render-target texture (`bokeh_t::shared_t`), made on
// first need, grown on demand and never shrunk; it is dropped when the device is
// reset and made again at the next draw, as is each blur object's picture. The
// shared object dies with the last blur object. Main thread only.
//
// Nine blended passes cost nine times the box's area in fill, every frame. When the
// blur draws into the back buffer it samples, each blur object draws the passes into
// a picture of its box instead and puts that picture down with one unblended draw
// (under the caller's stencil and colour mask, as the passes would be). The picture
// is kept while the pixels the blur samples, the box, the alpha and the states it
// depends on stay as they were; a changed backdrop draws the passes anew near the
// change only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/render_target.h"
#include "platform/d3d/resources.h"

namespace menu2 {

class bokeh_t {
public:
    class shared_t {
    public:
        shared_t() = default;
        shared_t(const shared_t&) = delete;
        shared_t& operator=(const shared_t&) = delete;

        render_target_t texture;
        uint32_t side = 0;
        uint8_t grow = 0;
        int32_t largest_half_width = 0, largest_half_height = 0;
    };

    bokeh_t();
    // box: left, top, right, bottom in back-buffer pixels; alpha 0 to 1. True when drawn.
    bool Draw(const int32_t box[4], float alpha);

    const std::shared_ptr<shared_t>& shared() const { return shared_; }
    // A pass colour with its alpha scaled by the draw's alpha (0 to 1).
    static uint32_t PassColour(uint32_t colour, float alpha);

    // Whether the last Draw put a kept picture down without drawing the passes.
    bool reused_last() const { return reused_last_; }
    // The part of the box whose passes the last Draw drew anew into the kept picture
    // (empty when it drew none or drew them straight into the target).
    const platform::d3d::Rect& last_redrawn() const { return last_redrawn_; }

private:
    // What a kept picture depends on besides the sampled pixels.
    struct key_t {
        int32_t box[4] = {};
        int32_t region[4] = {};
        uint32_t side = 0;
        float alpha = 0, scale = 0;
        uint32_t states[8] = {};
        bool operator==(const key_t&) const = default;
    };

    std::shared_ptr<shared_t> shared_;
    // The finished picture of the box, its key and the sampled pixels it was made from.
    render_target_t picture_;
    key_t kept_key_;
    std::vector<uint32_t> kept_sampled_, spare_sampled_;
    bool reused_last_ = false;
    platform::d3d::Rect last_redrawn_{};
};

}  // namespace menu2
