// A facade of the battle system that does nothing, for tests to override the
// commands they record.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "battle/system/battle_services.h"

namespace quenlow::battle_testing {

// Answers the battle system's presentation commands with empty bodies, so a test derives from it
// and overrides just the calls it wants to see. Arguments are dropped: a callback given to
// wait_drive is not run, and discard keeps no hold on its object once it returns.
class NullPresentation : public battle::presentation_t {
public:
    void wait_time(double) override {}
    void wait_drive(std::function<void()>) override {}
    void discard(std::shared_ptr<void>) override {}
    // The one method with a result: nothing is queued here, so the driver reads as empty.
    bool driver_empty() override { return true; }
    void advance_driver(double) override {}
    void emit_orders(const battle::act::order_list_t&) override {}
    void show_caption(const std::string&, std::weak_ptr<void>) override {}
    void show_alert(bool) override {}
    void open_radar(int32_t) override {}
    void regard_focus() override {}
    void set_markers(const std::set<int32_t>&) override {}
    void make_player_panels(const panel_values_t&) override {}
    void set_marker_value(uint32_t) override {}
    void set_mp(int32_t, int32_t) override {}
    void flash_mp_pip(int32_t) override {}
    void play_se(const char*, float) override {}
    void set_dp(int32_t) override {}
    void relocate_valets() override {}
};

}  // namespace quenlow::battle_testing
