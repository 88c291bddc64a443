// The cockpit: the root of the battle screen's heads-up display, one per battle.
//
// The implement object owns it (made through the maker `install_cockpit` puts in
// place). It files every log line in the battle-long history (texts interned in a
// pool, sorted by logic serial when read) and shows it in the log window, which it
// makes again whenever the previous one has gone; it opens history windows and
// writes the history as text. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/actors/cockpit_service.h"
#include "battle/hud/darkness.h"
#include "battle/hud/log_window.h"
#include "engine/suicider.h"
#include "menu/widget/menu.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::stratum {
class floor_t;
}

namespace quenlow::Interface {

// The HUD's panels and overlays (each in its own header).
class radar_t;
class pc_drawer_t;
class mp_drawer_t;
class tp_drawer_t;
class dp_drawer_t;
class dp_drawer_base_t;
class vl_drawer_t;
class valet_relocater_t;
class floor_drawer_t;
class caption_drawer_t;
class scope_t;
class alert_t;
class loss_t;
class miasma_t;
class has_update_loss_t;

class has_menu_t {};

// The history window: a menu of every line, closed by cancel.
class stable_log_t : public suicider::node_t, public suicider::has_on_suicide, public has_menu_t {
public:
    void on_suicide(bool owner_gone) override;
    std::shared_ptr<widget::menu::menu_t> menu;
    std::function<void()> on_close;
};

class cockpit_t : public cockpit_i, public pre_shared::enable_pre_shared_from_this<cockpit_t> {
public:
    cockpit_t(implement_t* implement, core::core_t* core);

    void add_log(uint64_t serial, const counted_string_t& text, std::weak_ptr<void> guard) override;
    void log_history_text(std::ostream& out) override;
    void show_dark(float level, int32_t key) override;
    dark_light_t dark_light() const override { return darkness.dark_light(); }
    void show_scope(int32_t size_class, std::weak_ptr<void> owner, bool visible) override;
    void set_alert(bool on) override;
    void set_loss(bool on, bool at_once) override;
    void set_miasma(int32_t level, bool at_once) override;
    // The loss overlay's factor while it is attached, else 1.
    double loss_factor() const;
    // The live panels the loss overlay fades, in the order it writes them.
    std::vector<std::shared_ptr<has_update_loss_t>> loss_panels() const;
    void reset_radar_count(int32_t kind) override;
    void touch_radar(const std::vector<uint32_t>& cells) override;
    // Makes the radar on the first call; mode 0 means 2.
    void open_radar(int32_t mode);
    // The status panels (each in its panel's source file).
    void set_mp(int32_t value, int32_t max_mp, bool immediate) override;
    void flash_mp_pip(int32_t index) override;
    void set_tp(int32_t tp, int32_t tp_max) override;
    void set_dp(int32_t dp, bool at_once) override;
    void show_caption(const counted_string_t& text, std::weak_ptr<void> owner, bool at_once) override;
    void pop_exclamation(const stratum::cell_t& cell) override;
    void pop_kotodama(const stratum::cell_t& cell, int32_t image) override;
    // A history window over the lines (empty when there are none); direction > 0
    // shows the first line, else the last.
    std::weak_ptr<stable_log_t> open_log_history(int32_t direction, std::function<void()> on_close);

    // ---- standing panels (made once per battle; each replaces the one before)
    // The first values of the panels' current and limit records.
    struct panel_record_t {
        double hp = 0;
        int32_t mp = 0;
        int32_t tp = 0;
    };
    void create_panels(int32_t unit, int32_t level, const panel_record_t& current,
                       const panel_record_t& limits, int32_t floor);

    // ---- the player panel (commands of the facade)
    void set_pc_hp(double hp, double max_hp, bool at_once) override;
    void set_pc_level(int32_t level) override;
    void set_pc_face(int32_t unit) override;

    // ---- companion panels: changes ask for one relocation at the next advance pass
    void add_valet_cockpit(int32_t valet, int32_t level, bool immediate, double hp, double max_hp);
    // Binds the unit to the valet's panel; valet 0 unbinds the unit and returns the
    // valet of its panel through `valet`.
    void bind_valet_cockpit(int32_t unit, valet_order_t order, int32_t& valet, bool immediate);
    // The unit's panel slides out and ends (the actor registry calls it).
    void remove_valet_cockpit(int32_t unit, bool immediate) override;
    void ensure_valet_relocater(bool immediate);
    // Places every live panel in sort order, with the DP panel above them.
    void relocate_valet_panels(bool immediate);
    // The live panel still registered with its core, or null.
    std::shared_ptr<vl_drawer_t> find_valet_drawer(int32_t unit) const;
    std::shared_ptr<vl_drawer_t> find_valet_drawer_by_valet(int32_t valet) const;
    void add_valet(int32_t unit, int32_t valet, int32_t level, double hp, double max_hp,
                   valet_order_t order) override;
    void relocate_valets_now() override;
    void set_valet_hp(int32_t unit, double hp, double max_hp) override;
    void set_valet_hp_by_valet(int32_t valet, double hp, double max_hp) override;
    void set_valet_level(int32_t unit, int32_t level) override;
    void set_valet_level_by_valet(int32_t valet, int32_t level) override;

    struct entry_t {
        uint64_t serial = 0;
        std::shared_ptr<const std::string> text;
    };
    const std::vector<entry_t>& sorted_history();

    implement_t* implement;
    core::core_t* core;
    std::vector<entry_t> history;
    bool history_unsorted = false;
    std::weak_ptr<dynamic_log_t> log_window;
    std::shared_ptr<radar_t> radar;
    std::shared_ptr<pc_drawer_t> pc_drawer;
    std::shared_ptr<mp_drawer_t> mp_drawer;
    std::shared_ptr<tp_drawer_t> tp_drawer;
    std::weak_ptr<dp_drawer_base_t> dp_drawer;
    // Companion panels by valet id, and the panel of each bound unit id.
    std::map<int32_t, std::weak_ptr<vl_drawer_t>> valet_drawers;
    std::map<int32_t, std::weak_ptr<vl_drawer_t>> valet_drawers2;
    std::weak_ptr<valet_relocater_t> valet_relocater;
    int32_t dp_value = 0;
    std::shared_ptr<floor_drawer_t> floor_drawer;
    std::shared_ptr<caption_drawer_t> caption_drawer;
    std::weak_ptr<scope_t> scope;
    std::weak_ptr<alert_t> alert;
    std::weak_ptr<loss_t> loss;
    std::weak_ptr<miasma_t> miasma;
    darkness_book_t darkness;
    // The battle's current floor (none without a battle), for the radar.
    std::function<stratum::floor_t*()> floor_source;

private:
    std::shared_ptr<const std::string> intern(const std::string& text);
    struct text_hash {
        std::size_t operator()(const std::string& s) const { return std::hash<std::string>{}(s); }
    };
    std::unordered_map<std::string, std::shared_ptr<const std::string>, text_hash> text_pool_;
};

// The header of the history window: a printf format taking the number of lines.
std::function<std::string()>& history_header_format();
// Installs the cockpit maker of the implement object.
void install_cockpit();

}  // namespace quenlow::Interface
