// The player panel in the top left corner: background, face, level, the HP gauge
// in its black frame, and the HP numbers (current, then the maximum led by a glyph).
//
// The cockpit makes it once per battle (`make_pc_drawer`) and keeps it; the HP
// number and gauge roll toward each new value. Also the helpers the HP panels share
// (the companion panels are built the same way). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/hud/widgets_drawer.h"
#include "menu/widget/base.h"

namespace quenlow::widget {
class image_box_t;
class image_text_t;
class solid_box_t;
class solid_gauge_t;
}  // namespace quenlow::widget

namespace quenlow::Interface {

// ---- shared by the HP panels

inline constexpr uint32_t kHpNormalColour = 0xFF36C100u;
inline constexpr uint32_t kHpLowColour = 0xFFF2BE17u;

// One device pixel in layout units: just over 1 / ui_scale, so that a frame grown by
// it shows at least one pixel at any window size.
float one_device_pixel();
// The rectangle grown by p on every side.
widget::rect_t grown(const widget::rect_t& r, float p);
// The face picture "battle\ch%03d" of the btActor record of `unit`; null without one.
std::shared_ptr<widget::image_box_t> make_face_image(int32_t unit, double alpha, platform::d3d::Vector2 at);
// HP and maximum clamped (the maximum at least 1, HP within it) into the rolling value
// and the shown maximum; true when either whole number changed.
bool set_hp_values(display_value_t& hp, int32_t& shown_max, double value, double max_value, bool immediate);
// The rolling HP is under the btConfig 25 share of the maximum: the gauge turns to
// the low colour.
bool hp_is_low(const display_value_t& hp, int32_t shown_max);
// The whole part of the rolling value.
int32_t shown_int(const display_value_t& value);

// ---- the player panel

struct pc_drawer_consts_t {
    uint32_t normal_colour = kHpNormalColour;
    uint32_t low_colour = kHpLowColour;
};

class pc_drawer_t : public movable_widgets_drawer_t, public base_hp_drawer_t {
public:
    // Without `show` the background and numbers stay transparent and there is no face
    // until the panel is refreshed.
    pc_drawer_t(const std::shared_ptr<pc_drawer_t>& self, core::core_t* core, int32_t unit, int32_t level,
                bool show, double hp, double max_hp);
    ~pc_drawer_t() override;

    // Clamps and takes the values; the first set shows them at once. True on a change.
    bool set_hp(double hp, double max_hp, bool immediate);
    void refresh_face();
    void refresh_level();
    // Numbers, gauge and frame take loss_alpha; the rest does not fade.
    void update_loss() override;
    uint32_t gauge_colour() const;
    void advance(const inputter::state_t& state) override;

    const pc_drawer_consts_t* consts;
    std::shared_ptr<widget::image_box_t> background;
    std::shared_ptr<widget::image_box_t> face;
    std::shared_ptr<draw::has_children_t> face_node;
    int32_t face_unit;
    std::shared_ptr<widget::image_box_t> level_label;
    std::shared_ptr<widget::image_text_t> level_text;
    int32_t level;
    std::shared_ptr<widget::solid_box_t> frame;
    std::shared_ptr<widget::image_text_t> max_text;
    int32_t max_hp = -1;
    std::shared_ptr<widget::solid_gauge_t> gauge;
    std::shared_ptr<widget::image_text_t> hp_text;
    display_value_t hp;
};

std::shared_ptr<pc_drawer_t> make_pc_drawer(core::core_t* core, int32_t unit, int32_t level, double hp,
                                            double max_hp, bool show);

}  // namespace quenlow::Interface
