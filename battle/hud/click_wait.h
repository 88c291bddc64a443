// A node that waits for one confirm or cancel input, or for its time-out.
//
// Confirm is Enter, numpad Enter, the left mouse button or pad button 0 or 3; cancel
// is Escape, Backspace, Space, the right mouse button or pad button 1 or 2 (pad
// buttons only while no pad trigger is held), each counted on the frame it goes down.
// The node belongs to the core's suicider list; it calls `on_end` when it ends by an
// input or the time-out, but not when its filter refused the input state or when the
// core goes. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "engine/advancer.h"
#include "engine/inputter.h"
#include "engine/pre_shared.h"
#include "engine/suicider.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::Interface {

class click_wait_t : public suicider::node_t,
                     public suicider::has_on_suicide,
                     public inputter::node_t,
                     public advancer::node_t,
                     public pre_shared::enable_pre_shared_from_this<click_wait_t> {
public:
    click_wait_t(core::core_t* core, std::function<void()> on_end,
                 std::function<bool(inputter::state_t&)> filter, double timeout);
    ~click_wait_t() override = default;
    virtual bool confirm_pressed();
    virtual bool cancel_pressed();
    void on_suicide(bool owner_gone) override;
    void on_input(inputter::state_t& state) override;
    void advance(const inputter::state_t& state) override;

    core::core_t* core;
    std::function<void()> on_end;
    std::function<bool(inputter::state_t&)> filter;
    double timeout;
};

// Makes a click wait registered with the core as input and per-frame node, owned by it.
std::shared_ptr<click_wait_t> make_click_wait(core::core_t& core, std::function<void()> on_end,
                                              std::function<bool(inputter::state_t&)> filter, double timeout);

// Plays a sound effect of the HUD ("se001" on a decision, "se002" on a cancel).
void play_hud_sound(const char* name);

}  // namespace quenlow::Interface
