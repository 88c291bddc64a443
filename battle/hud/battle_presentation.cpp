#include "battle/hud/battle_presentation.h"

#include "battle/actors/facade.h"
#include "battle/base/emission_service.h"
#include "battle/hud/click_wait.h"
#include "battle/hud/cockpit.h"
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

private:
    std::unique_ptr<facade_t> facade_;
};

}  // namespace

void install_battle_presentation() {
    install_cockpit();
    battle::battle_services().make_presentation =
        [](battle::battle_system_t& system) -> std::unique_ptr<battle::presentation_t> {
        return std::make_unique<presentation_t>(system);
    };
}

}  // namespace quenlow::Interface
