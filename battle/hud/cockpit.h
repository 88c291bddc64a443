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

namespace quenlow::Interface {

// The HUD's panels and overlays (each in its own header).
class radar_t;
class pc_drawer_t;
class mp_drawer_t;
class tp_drawer_t;
class dp_drawer_t;
class vl_drawer_t;
class vl_relocater_t;
class floor_drawer_t;
class caption_drawer_t;
class scope_t;
class alert_t;
class loss_t;
class miasma_t;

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
    void remove_valet_cockpit(int32_t unit, bool at_once) override;
    void show_dark(float level, int32_t key) override;
    void pop_exclamation(const stratum::cell_t& cell) override;
    void pop_kotodama(const stratum::cell_t& cell, int32_t image) override;
    // A history window over the lines (empty when there are none); direction > 0
    // shows the first line, else the last.
    std::weak_ptr<stable_log_t> open_log_history(int32_t direction, std::function<void()> on_close);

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
    std::weak_ptr<dp_drawer_t> dp_drawer;
    // Companion panels by unit id.
    std::map<int32_t, std::weak_ptr<vl_drawer_t>> valet_drawers;
    std::map<int32_t, std::weak_ptr<vl_drawer_t>> valet_drawers2;
    std::weak_ptr<vl_relocater_t> valet_relocater;
    int32_t dp_value = 0;
    std::shared_ptr<floor_drawer_t> floor_drawer;
    std::shared_ptr<caption_drawer_t> caption_drawer;
    std::weak_ptr<scope_t> scope;
    std::weak_ptr<alert_t> alert;
    std::weak_ptr<loss_t> loss;
    std::weak_ptr<miasma_t> miasma;
    darkness_book_t darkness;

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
