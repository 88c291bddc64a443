// The blurred backdrop behind a menu frame: the part of the back buffer under the
// frame's centre is copied into a texture and drawn back nine times with small
// offsets and weights, a softened and slightly darkened copy like frosted glass.
//
// All blur objects share one render-target texture (`bokeh_t::shared_t`), made on
// first need, grown on demand and never shrunk; it is dropped when the device is
// reset and made again at the next draw. The shared object dies with the last blur
// object. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3d/resources.h"

namespace menu2 {

class bokeh_t {
public:
    class shared_t {
    public:
        shared_t();
        ~shared_t();
        shared_t(const shared_t&) = delete;
        shared_t& operator=(const shared_t&) = delete;

        std::shared_ptr<platform::d3d::Texture> texture;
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

private:
    std::shared_ptr<shared_t> shared_;
};

}  // namespace menu2
