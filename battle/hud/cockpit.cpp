#include "battle/hud/cockpit.h"

#include <algorithm>

#include "battle/actors/implement.h"
#include "battle/hud/click_wait.h"
#include "battle/hud/log_text.h"
#include "battle/hud/popups.h"
#include "battle/system/battle_texts.h"
#include "engine/core.h"
#include "olib/checked_format.h"

namespace quenlow::Interface {

std::function<std::string()>& history_header_format() {
    static std::function<std::string()> format = [] { return battle::get_bt_text(0, 32).to_std_string(); };
    return format;
}

cockpit_t::cockpit_t(implement_t* owner, core::core_t* scene_core) : implement(owner), core(scene_core) {}

std::shared_ptr<const std::string> cockpit_t::intern(const std::string& text) {
    auto it = text_pool_.find(text);
    if (it == text_pool_.end())
        it = text_pool_.emplace(text, std::make_shared<const std::string>(text)).first;
    return it->second;
}

void cockpit_t::add_log(uint64_t serial, const counted_string_t& raw, std::weak_ptr<void> guard) {
    const std::string text = trim_log_text(raw.to_std_string());
    if (text.empty() && guard.expired()) return;
    auto pooled = intern(text);
    if (!text.empty()) {
        history.push_back({serial, pooled});
        history_unsorted = true;
    }
    auto window = log_window.lock();
    if (!window) {
        if (!core) return;
        window = make_log_window(*core);
        log_window = window;
    }
    window->push_line(*pooled, std::move(guard));
}

const std::vector<cockpit_t::entry_t>& cockpit_t::sorted_history() {
    if (history_unsorted) {
        std::stable_sort(history.begin(), history.end(),
                         [](const entry_t& a, const entry_t& b) { return a.serial < b.serial; });
        history_unsorted = false;
    }
    return history;
}

void cockpit_t::log_history_text(std::ostream& out) {
    for (const entry_t& e : sorted_history()) out << e.serial << ": " << plain_log_text(*e.text) << "\r\n";
}

void cockpit_t::remove_valet_cockpit(int32_t, bool) {}

void cockpit_t::show_dark(float level, int32_t key) {
    if (implement) darkness.show(*implement, level, key);
}

void cockpit_t::pop_exclamation(const stratum::cell_t& cell) {
    if (core) make_pop_exclamation(*core, cell);
}

void cockpit_t::pop_kotodama(const stratum::cell_t& cell, int32_t image) {
    if (core) make_pop_kotodama(*core, image, cell);
}

void stable_log_t::on_suicide(bool owner_gone) {
    menu.reset();
    if (owner_gone || !on_close) return;
    auto f = std::move(on_close);
    on_close = nullptr;
    f();
}

std::weak_ptr<stable_log_t> cockpit_t::open_log_history(int32_t direction, std::function<void()> on_close) {
    if (history.empty() || !core) return {};
    const auto& lines = sorted_history();
    auto window = std::make_shared<stable_log_t>();
    window->on_close = std::move(on_close);
    auto menu = std::make_shared<widget::menu::menu_t>(static_cast<int32_t>(0x80000005u), 17, false,
                                                       platform::d3d::Vector2{NAN, NAN}, 850.0f, 20, 0, 0);
    menu->set_priority(0x7FFF800D, 1.0f);
    std::string header;
    checked_format(header, history_header_format()().c_str(), "d", static_cast<int32_t>(lines.size()));
    menu->add_item(header, any::CAny(), static_cast<int32_t>(0xFFFFFFFFu));
    for (const entry_t& e : lines) menu->add_item(*e.text, any::CAny());
    menu->line_spacing = 140;
    menu->select_row(direction > 0 ? 0 : static_cast<int32_t>(lines.size()));
    std::weak_ptr<stable_log_t> weak = window;
    menu->on_cancel = [weak](inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) {
        play_hud_sound("se002");
        if (auto w = weak.lock()) w->suicide();
    };
    menu->on_decide = [](inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) {};
    window->menu = menu;
    core->draw_nodes.add(menu);
    core->inputters.add(std::shared_ptr<inputter::node_t>(menu));
    core->adopt(window);
    return window;
}

void install_cockpit() {
    cockpit_maker() = [](implement_t& implement) -> std::shared_ptr<cockpit_i> {
        return pre_shared::make_pre_shared<cockpit_t>(&implement, implement.core);
    };
}

}  // namespace quenlow::Interface
