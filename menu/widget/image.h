// Picture widgets: `image_box_t` shows one picture of the image table at a position
// (the record's anchor hangs it there), `image_gauge_t` shows a picture cut, not
// squeezed, by a value within a range toward a direction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "menu/draw/helpers.h"
#include "menu/draw/node.h"
#include "menu/widget/base.h"

namespace quenlow {
struct imageinf_t;
namespace graphic {
class file_texture_t;
}
}  // namespace quenlow

namespace quenlow::widget {

namespace detail {

// The part image boxes and image gauges share: the picture, its local rectangle
// and the screen quad built from position and scale.
template <class W>
class image_box_t : public draw::node_t,
                    public writable_position_t<W>,
                    public writable_scale_t<W>,
                    public writable_color_t<W>,
                    public writable_round_t<W> {
public:
    image_box_t(const imageinf_t* record, const platform::d3d::Vector2& position, double alpha, float scale);
    ~image_box_t() override;
    void prepare(const draw::context_t& context) override;
    void draw(const draw::context_t& context) override;

    rect_t screen;  // before the context transform
    rect_t local;   // relative to the position
    platform::d3d::Vector3 corners[4] = {};
    graphic::flat_tex_vertex_t vertices[4] = {};
    std::shared_ptr<graphic::file_texture_t> texture;

protected:
    void load_image(const imageinf_t* record);
    void layout_image(const imageinf_t& record);
    // The screen rectangle and the corners from position, scale and the local rectangle.
    void build_screen();

    built_t built_layout_{this->layout_counter};
};

}  // namespace detail

// A picture file named inline rather than by image id (see `inline_imageinf`).
struct image_file_t {
    std::string name;
};

class image_box_t : public detail::image_box_t<image_box_t> {
public:
    image_box_t(int32_t image_id, const platform::d3d::Vector2& position, double alpha, float scale);
    image_box_t(const image_file_t& file, const platform::d3d::Vector2& position, double alpha, float scale);
    image_box_t(const imageinf_t* record, const platform::d3d::Vector2& position, double alpha, float scale)
        : detail::image_box_t<image_box_t>(record, position, alpha, scale) {}
};

class image_gauge_t : public detail::image_box_t<image_gauge_t>,
                      public writable_value_t<image_gauge_t>,
                      public writable_range_t<image_gauge_t>,
                      public readable_dir_t {
public:
    image_gauge_t(int32_t image_id, directional_t dir, const platform::d3d::Vector2& position, float scale,
                  double alpha);
    void prepare(const draw::context_t& context) override;

    // The picture's whole texture coordinates: u left, v top, u right, v bottom.
    float full_uv[4] = {};

private:
    built_t built_content_{content_counter};
};

}  // namespace quenlow::widget
