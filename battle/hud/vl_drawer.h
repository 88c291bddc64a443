// Companion panels: one row per companion under the player panel, built like it
// (background, face, level, HP gauge in its frame, HP numbers), each group of widgets
// under a sub-node of its own so that a rebuilt widget keeps its drawing slot.
//
// The cockpit keeps the panels by valet id and by battle unit. Changes never place
// panels directly: they ask for a `valet_relocater_t`, a one-shot node that places
// every panel in sort order at the core's next advance pass, so that all changes of
// one frame are placed together. A new panel slides in from the left, a leaving one
// slides out and removes itself. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "battle/actors/cockpit_service.h"
#include "battle/hud/widgets_drawer.h"
#include "engine/driver.h"

namespace quenlow::widget {
class image_box_t;
class image_text_t;
class solid_box_t;
class solid_gauge_t;
}  // namespace quenlow::widget

namespace quenlow::Interface {

class cockpit_t;

class vl_drawer_t : public movable_widgets_drawer_t, public base_hp_drawer_t {
public:
    // Made at (-300, -100), above the screen, until its first placing.
    vl_drawer_t(const std::shared_ptr<vl_drawer_t>& self, core::core_t* core, int32_t valet, int32_t level,
                bool show, double hp, double max_hp);
    ~vl_drawer_t() override;

    bool set_hp(double hp, double max_hp, bool immediate);
    void refresh_face();
    // `rebuild` makes the widgets anew; otherwise only missing ones are made.
    void refresh_level(bool rebuild);
    void update_loss(bool rebuild);
    void update_loss() override { update_loss(false); }
    uint32_t gauge_colour() const;
    void advance(const inputter::state_t& state) override;
    // Into row `slot` (y = 52 + 26 × slot), sliding unless immediate, then rebuilt.
    void place(int32_t slot, bool immediate);

    std::shared_ptr<draw::has_children_t> background_node;
    std::shared_ptr<widget::image_box_t> background;
    std::shared_ptr<widget::image_box_t> face;
    std::shared_ptr<draw::has_children_t> face_node;
    int32_t valet_id;
    std::shared_ptr<widget::image_box_t> level_label;
    std::shared_ptr<widget::image_text_t> level_text;
    std::shared_ptr<draw::has_children_t> level_node;
    int32_t level;
    std::shared_ptr<draw::has_children_t> gauge_node;
    std::shared_ptr<widget::solid_box_t> frame;
    std::shared_ptr<widget::image_text_t> max_text;
    int32_t max_hp = -1;
    std::shared_ptr<widget::solid_gauge_t> gauge;
    std::shared_ptr<widget::image_text_t> hp_text;
    display_value_t hp;
    bool active = true;  // false once leaving
    int32_t rank = -1;
    bool trailing = false;
};

std::shared_ptr<vl_drawer_t> make_vl_drawer(core::core_t* core, int32_t valet, int32_t level, bool show,
                                            double hp, double max_hp);

// The sort order of the companion panels: not trailing first; then rank as unsigned
// (an unbound -1 last); then valet id.
bool valet_order_less(const vl_drawer_t& a, const vl_drawer_t& b);

// Runs the cockpit's relocation once when it leaves the core (it removes itself at
// the first advance pass), unless the core is being torn down.
class valet_relocater_t : public advancer::node_t,
                          public suicider::node_t,
                          public suicider::has_on_suicide,
                          public driver::has_on_drive_t {
public:
    valet_relocater_t(std::weak_ptr<cockpit_t> owner, bool at_once)
        : cockpit(std::move(owner)), immediate(at_once) {}

    void advance(const inputter::state_t& state) override;
    bool on_drive() override;
    void on_suicide(bool owner_ends) override;

    // Weak: the relocater may outlive a cockpit that ends with its battle.
    std::weak_ptr<cockpit_t> cockpit;
    bool pending = true;
    bool immediate;
};

}  // namespace quenlow::Interface
