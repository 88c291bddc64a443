#include "battle/hud/battle_presentation.h"

#include "battle/actors/facade.h"
#include "battle/base/emission_service.h"
#include "battle/hud/click_wait.h"
#include "battle/hud/cockpit.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"

namespace quenlow::Interface {

namespace {

class presentation_t : public battle::presentation_t {
public:
    explicit presentation_t(battle::battle_system_t& system)
        : facade_(make_facade(static_cast<core::core_t*>(&system), static_cast<core::has_adv_t*>(&system))) {}

    void wait_time(double seconds) override {
        facade_->get_main_container()->push(facade_->wait_time(seconds));
    }
    void wait_drive(std::function<void()> function) override { facade_->wait_drive(std::move(function)); }
    void discard(std::shared_ptr<void> held) override {
        facade_->get_sub_container()->after_all()->push(facade_->discard(std::move(held)));
    }
    bool driver_empty() override {
        return facade_->get_main_container()->detail->empty() &&
               facade_->get_sub_container()->detail->empty();
    }
    void advance_driver(double seconds) override {
        facade_->get_main_container()->detail->drive_once(seconds);
        facade_->get_sub_container()->detail->drive_once(seconds);
    }
    void emit_orders(const battle::act::order_list_t& orders) override {
        if (battle::act::emission_services().emit_orders)
            battle::act::emission_services().emit_orders(*facade_, orders);
    }
    void show_caption(const std::string&, std::weak_ptr<void>) override {}
    void show_alert(bool) override {}
    void open_radar(int32_t) override {}
    void regard_focus() override {}
    void set_markers(const std::set<int32_t>&) override {}
    void make_player_panels(const panel_values_t&) override {}
    void set_marker_value(uint32_t) override {}
    void set_mp(int32_t, int32_t) override {}
    void flash_mp_pip(int32_t) override {}
    void play_se(const char* name, float) override { play_hud_sound(name); }
    void set_dp(int32_t) override {}
    void relocate_valets() override {}
    void set_miasma(int32_t stage, bool restoring) override {
        facade_->get_main_container()->push(facade_->set_miasma(stage, restoring));
    }
    void log(const std::string& text, uint64_t serial) override {
        facade_->get_main_container()->push(facade_->log(serial, counted_string_t::from_std_string(text)));
    }

    facade_t& facade() { return *facade_; }

private:
    std::unique_ptr<facade_t> facade_;
};

// The facade of the current battle, null without one.
facade_t* current_facade() {
    battle::battle_system_t* system = battle::battle_system();
    auto* presentation = system != nullptr ? dynamic_cast<presentation_t*>(system->interface.get()) : nullptr;
    return presentation != nullptr ? &presentation->facade() : nullptr;
}

// What the dungeon screen's controller shows through the facade.
void install_controller_slots() {
    auto& slots = battle::screen_services();
    slots.pop_exclamation = [](stratum::cell_t cell) {
        if (facade_t* f = current_facade()) f->get_sub_container()->push(f->pop_exclamation(cell));
    };
    slots.set_conditions = [](int32_t unit, const std::vector<int32_t>& conditions) {
        if (facade_t* f = current_facade()) f->get_sub_container()->push(f->set_conditions(unit, conditions));
    };
    slots.facade = []() -> const interface_t* { return current_facade(); };
    slots.log = [](uint64_t serial, const std::string& line) {
        if (facade_t* f = current_facade())
            f->get_main_container()->push(f->log(serial, counted_string_t::from_std_string(line)));
    };
}

}  // namespace

void install_battle_presentation() {
    install_cockpit();
    install_controller_slots();
    battle::battle_services().make_presentation =
        [](battle::battle_system_t& system) -> std::unique_ptr<battle::presentation_t> {
        return std::make_unique<presentation_t>(system);
    };
}

}  // namespace quenlow::Interface
