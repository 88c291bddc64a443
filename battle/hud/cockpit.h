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
