/*
 * Ends on a confirm, a cancel, a refusing filter or a timeout. `on_input` and `advance` merely
 * call `suicide`, and the end function runs from `on_suicide`, so it has one place to start from.
 * `make_click_wait` enters the same object in the core's lists for input, time and ownership.
 */
#include "battle/hud/click_wait.h"

#include <initializer_list>

#include "engine/core.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"

namespace quenlow::Interface {

namespace {

constexpr uint32_t kEnter = 0x1C, kPadEnter = 0x9C, kEscape = 0x01, kBackspace = 0x0E, kSpace = 0x39;

bool any_went_down(std::initializer_list<uint32_t> keys, uint32_t mouse_button,
                   std::initializer_list<uint32_t> pad_buttons) {
    const DIApplication* input = DIApplication::current;
    if (!input) return false;
    if (const DIApplicationState* s = input->DeviceState()) {
        for (uint32_t k : keys)
            if (s->key_triggered(k)) return true;
        if (s->mouse_triggered(mouse_button)) return true;
    }
    // Blocks the pad buttons alone; keys and mouse have been tested by now.
    if (input->GetPadTriggers() != 0) return false;
    for (uint32_t b : pad_buttons)
        if (input->IsPadButtonTriggered(b)) return true;
    return false;
}

}  // namespace

void play_hud_sound(const char* name) {
    if (app::shell_services) app::shell_services->PlaySoundEffect(name, 1.0f);
}

click_wait_t::click_wait_t(core::core_t* scene_core, std::function<void()> end,
                           std::function<bool(inputter::state_t&)> accept, double seconds)
    : core(scene_core), on_end(std::move(end)), filter(std::move(accept)), timeout(seconds) {
    inputter::node_t::priority = static_cast<int32_t>(0x80000003u);
}

bool click_wait_t::confirm_pressed() {
    return any_went_down({kEnter, kPadEnter}, 0, {0, 3});
}

bool click_wait_t::cancel_pressed() {
    return any_went_down({kEscape, kBackspace, kSpace}, 1, {1, 2});
}

void click_wait_t::on_input(inputter::state_t& state) {
    if (!owner) return;
    // Asked before `input_allowed`, so it can end the wait even while input is blocked. Clearing
    // `on_end` first makes this a silent end.
    if (filter && !filter(state)) {
        on_end = nullptr;
        suicide();
        return;
    }
    if (!state.input_allowed) return;
    if (confirm_pressed()) {
        // Marks the press as used, so that nodes handled later do not react to it too.
        state.input_allowed = 0;
        play_hud_sound("se001");
        if (core) core->defer(pre_shared_from_this());
        suicide();
    } else if (cancel_pressed()) {
        state.input_allowed = 0;
        play_hud_sound("se002");
        suicide();
    }
}

void click_wait_t::advance(const inputter::state_t& state) {
    if (!owner || !state.running) return;
    timeout -= state.step;
    // Time also runs while something else is on top, but the end waits: a 2 s timeout covered for
    // 3 s ends on the first running step back on top.
    if (state.is_top && timeout <= 0.0) suicide();
}

void click_wait_t::on_suicide(bool owner_gone) {
    if (!on_end || owner_gone) return;
    if (core) core->defer(pre_shared_from_this());
    // Moved out and cleared before the call, so a nested end finds nothing to run and the function
    // cannot run twice.
    auto f = std::move(on_end);
    on_end = nullptr;
    f();
}

std::shared_ptr<click_wait_t> make_click_wait(core::core_t& core, std::function<void()> on_end,
                                              std::function<bool(inputter::state_t&)> filter,
                                              double timeout) {
    auto wait =
        pre_shared::make_pre_shared<click_wait_t>(&core, std::move(on_end), std::move(filter), timeout);
    core.inputters.add(std::shared_ptr<inputter::node_t>(wait));
    core.advancers.add(std::shared_ptr<advancer::node_t>(wait));
    core.adopt(std::shared_ptr<suicider::node_t>(wait));
    return wait;
}

}  // namespace quenlow::Interface
