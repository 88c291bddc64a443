// The shape widgets: filled boxes, gauges, colour gradations, framed boxes and
// balloon boxes. Each is a draw node with the mix-ins of widget/base.h; owners make
// them as shared objects, add them to a group and change them through setters.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "menu/draw/node.h"
#include "menu/widget/base.h"

class CBalloon;

namespace menu2 {
class CStandardFrameAppearance;
class bokeh_t;
}  // namespace menu2

namespace quenlow::widget {

// Set once the camp place or the dungeon screen's HUD exists (never cleared): frame
// boxes made from then on blur what lies behind them.
inline bool game_scene_flag = false;

// A quad of four corners (top-left, top-right, bottom-right, bottom-left) in node
// space, drawn pre-transformed with one colour and no texture.
void draw_solid_quad(const draw::context_t& context, const platform::d3d::Vector3 corners[4], uint32_t color,
                     double alpha);
// Six fan positions: P0..P3 take the first colour, P4 and P5 the second.
void draw_gradation_fan(const draw::context_t& context, const platform::d3d::Vector3 positions[6],
                        uint32_t first, uint32_t second, double alpha);

namespace detail {

template <class W>
class solid_box_t : public draw::node_t, public writable_rect_t<W>, public writable_color_t<W> {
public:
    solid_box_t(const rect_t& r, uint32_t c, double a) {
        this->rect = r;
        this->color = c;
        this->alpha = a;
    }
    void draw(const draw::context_t& context) override {
        draw_solid_quad(context, corners, this->color, this->alpha);
    }

    platform::d3d::Vector3 corners[4] = {};

protected:
    built_t built_layout_{this->layout_counter};
};

}  // namespace detail

class solid_box_t : public detail::solid_box_t<solid_box_t> {
public:
    solid_box_t(const rect_t& r, uint32_t c, double a) : detail::solid_box_t<solid_box_t>(r, c, a) {}
    void prepare(const draw::context_t& context) override;
};

// Fills its rectangle toward the direction in proportion to value within range.
class solid_gauge_t : public detail::solid_box_t<solid_gauge_t>,
                      public writable_value_t<solid_gauge_t>,
                      public writable_range_t<solid_gauge_t>,
                      public readable_dir_t {
public:
    solid_gauge_t(const rect_t& r, directional_t dir, uint32_t c, double a)
        : detail::solid_box_t<solid_gauge_t>(r, c, a) {
        direction = dir;
    }
    void prepare(const draw::context_t& context) override;

private:
    built_t built_content_{content_counter};
};

// A box in the first colour whose edge named by the direction fades into the
// second colour over a band (NaN: the whole box).
class gradation_box_t : public draw::node_t,
                        public writable_rect_t<gradation_box_t>,
                        public writable_alpha_t<gradation_box_t>,
                        public readable_dir_t {
public:
    gradation_box_t(const rect_t& r, directional_t dir, uint32_t first, uint32_t second, double a,
                    float band);
    void prepare(const draw::context_t& context) override;
    void draw(const draw::context_t& context) override;

    platform::d3d::Vector3 positions[6] = {};
    uint32_t first_color, second_color;
    float band;

private:
    built_t built_layout_{layout_counter};
};

// The pixel rectangle of a frame or balloon box under the context's scale and
// translation (rotation ignored), cached with them.
struct pixel_rect_t {
    float width = 0, height = 0, x = 0, y = 0;
    platform::d3d::Vector3 scale{NAN, NAN, NAN}, translation{NAN, NAN, NAN};
    // Takes a new scale or translation of the context (when it decomposes); true
    // when the rectangle must be rebuilt.
    bool follow(const draw::context_t& context);
    void build(const rect_t& r);
};

// A menu window frame (with its blurred backdrop in game scenes) around the rectangle.
class frame_box_t : public draw::node_t,
                    public writable_rect_t<frame_box_t>,
                    public writable_alpha_t<frame_box_t> {
public:
    explicit frame_box_t(const rect_t& r);
    ~frame_box_t() override;
    void prepare(const draw::context_t& context) override;
    void draw(const draw::context_t& context) override;

    pixel_rect_t pixels;
    std::shared_ptr<menu2::CStandardFrameAppearance> appearance;

private:
    built_t built_layout_{layout_counter};
};

std::shared_ptr<menu2::CStandardFrameAppearance> make_frame_appearance();

// A balloon drawn as a box around the rectangle, optionally over a blurred backdrop.
class balloon_box_t : public draw::node_t,
                      public writable_rect_t<balloon_box_t>,
                      public writable_alpha_t<balloon_box_t> {
public:
    explicit balloon_box_t(const rect_t& r);
    ~balloon_box_t() override;
    void prepare(const draw::context_t& context) override;
    void draw(const draw::context_t& context) override;
    balloon_box_t* set_backdrop(bool on);

    pixel_rect_t pixels;
    std::unique_ptr<CBalloon> balloon;
    int32_t backdrop_rect[4] = {};
    std::unique_ptr<menu2::bokeh_t> backdrop;
    bool backdrop_on = false;

private:
    built_t built_layout_{layout_counter};
};

}  // namespace quenlow::widget
