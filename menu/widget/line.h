// Antialiased straight lines of the panels.
//
// `aa_line_drawer_t` draws a segment of a given width as a strip whose outer rims
// fade to transparent over one pixel, so that slanted lines keep smooth edges; it
// follows device loss through the graphics layer's reset callbacks.
// `line_segment_t` is the widget: two fixed end points, a colour, a width and alpha.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "menu/draw/node.h"
#include "menu/widget/base.h"

namespace quenlow::widget {

class aa_line_drawer_t {
public:
    aa_line_drawer_t();
    ~aa_line_drawer_t();
    aa_line_drawer_t(const aa_line_drawer_t&) = delete;
    aa_line_drawer_t& operator=(const aa_line_drawer_t&) = delete;

    void set_width(float width) { width_ = width; }
    // Draws the segment between two screen points (no half-pixel offset is applied).
    void draw(const platform::d3d::Vector2& a, const platform::d3d::Vector2& b, uint32_t color) const;

    // Two points, reused by every draw.
    std::vector<platform::d3d::Vector2> points;
    bool lost() const { return lost_; }

private:
    float width_ = 1.0f;
    int32_t reset_id_ = -1;
    bool lost_ = false;
};

class line_segment_t : public draw::node_t, public aa_line_drawer_t, public writable_color_t<line_segment_t> {
public:
    line_segment_t(const platform::d3d::Vector2& a, const platform::d3d::Vector2& b, uint32_t c, float w,
                   double alpha);
    static std::shared_ptr<line_segment_t> make(const platform::d3d::Vector2& a,
                                                const platform::d3d::Vector2& b, uint32_t c, float w,
                                                double alpha) {
        return std::make_shared<line_segment_t>(a, b, c, w, alpha);
    }
    void draw(const draw::context_t& context) override;

    float width;
    platform::d3d::Vector2 point_a, point_b;
};

}  // namespace quenlow::widget
