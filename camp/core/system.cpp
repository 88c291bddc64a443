#include "camp/core/system.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "camp/core/base_viewer.h"
#include "data/camp_io.h"
#include "engine/process.h"
#include "engine/process_body.h"
#include "graphics/di_application.h"
#include "menu/widget/menu.h"
#include "olib/float_utils.h"
#include "scenario/layers/scene_state.h"
#include "sound/sound_cache.h"

namespace quenlow::camp {

namespace system_local {

camp_layout_t make_layout() {
    camp_layout_t l{};
    l.camp_line_height = 24.0f;
    l.camp_panel_width = 290.0f;
    l.camp_panel_left = round_half_even_f(1216.0f - l.camp_panel_width);
    l.balloon_height = 144.0f;
    l.balloon_width = 2.0f * 448.0f;
    l.balloon_top = round_half_even_f(720.0f - l.balloon_height - 16.2f);
    l.balloon_left = round_half_even_f((1280.0f - l.balloon_width) * 0.5f);
    return l;
}

bool on_stack(const CProcess* process) {
    const auto& stack = ProcessStack();
    return std::find(stack.begin(), stack.end(), process) != stack.end();
}

}  // namespace system_local

const camp_layout_t& camp_layout() {
    static const camp_layout_t layout = system_local::make_layout();
    return layout;
}

void play_sound(const char* name) {
    if (sound_player) {
        sound_player(name);
        return;
    }
    sound::play(name, 1.0f, 0.0f);
}

// ---- the place's defaults ------------------------------------------------------------------------

void facilitator_t::make_status_part(std::shared_ptr<base_viewer_t>& out, system_t&) {
    out.reset();
}

void facilitator_t::make_place_part(std::shared_ptr<base_viewer_t>& out, system_t&) {
    out.reset();
}

// ---- the system ------------------------------------------------------------------------------------

system_t::system_t(const std::shared_ptr<system_t>& self, system_args_t args) : core::core_t(self) {
    place = std::move(args.place);
    io = std::move(args.io);
    io_raw = io.get();
    place_raw = place.get();
    if (place) {
        place->make_status_part(status_part, *this);
        place->make_place_part(place_part, *this);
        place->make_balloon_part(balloon_part, *this);
    }
    switch_observers.clear();
    overlay = true;
    widget::menu::menu_t::outline_colour = 0xFF000000u;

    if (place) {
        CProcess* driven = nullptr;
        bool raise = false;
        if (place->drive_script) {
            driven = FindProcessByName("Script");
            raise = true;
        } else if (!place->outside_battle) {
            driven = FindProcessByName("Battle");
        }
        if (driven) {
            auto advancer_node = std::make_shared<process_advancer_t>(driven, raise);
            advancers.add(std::shared_ptr<advancer::node_t>(advancer_node));
            adopt(advancer_node);
        }
    }
    if (status_part) status_part->rebuild();
    if (place) place->start(*this);
    if (DIApplication::current) DIApplication::current->Poll(7);
}

system_t::~system_t() {
    // The menus go while the place and the parts they read still exist; a window
    // closing now reopens none of its parents.
    closing = true;
    suicider::release_all(nodes);
    switch_observers.clear();
    balloon_part.reset();
    place_part.reset();
    status_part.reset();
    place.reset();
    place_raw = nullptr;
    io.reset();
    io_raw = nullptr;
}

void system_t::notify_switch_player(int32_t player_id) {
    for (std::size_t i = 0; i < switch_observers.size();) {
        if (auto observer = switch_observers[i].lock()) {
            observer->on_switch_player(player_id);
            ++i;
        } else {
            switch_observers.erase(switch_observers.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// ---- the process beneath -----------------------------------------------------------------------------

process_advancer_t::process_advancer_t(CProcess* driven, bool raise) : process(driven), raise_to_top(raise) {}

void process_advancer_t::advance(const inputter::state_t& state) {
    if (process == nullptr || !system_local::on_stack(process)) {
        suicide();
        return;
    }
    CProcess* camp = raise_to_top ? FindProcessByName("Camp") : nullptr;
    if (camp == nullptr) {
        process->Update(state.step);
        return;
    }
    // The camp's body stays alive through the scene's update even if that ends it.
    std::shared_ptr<void> keep;
    if (camp_process().body.get() == camp) keep = camp_process().body;
    scenario::scene_state_t& scene = scenario::SceneState();
    ++scene.script_hold_count;
    const uint8_t was_active = camp->active;
    // Every process above the scene goes back on top in its order, not only the top
    // one: with a question over the camp ("SystemMenu" on top), putting back the top
    // alone left the scene above the camp, so the scene ran on as if the camp had
    // closed, and the camp's menus kept the input for ever.
    const std::vector<CProcess*>& stack = ProcessStack();
    const auto at = std::find(stack.begin(), stack.end(), process);
    const std::vector<CProcess*> above(at + 1, stack.end());
    BringProcessToTop(process);
    camp->active = 0;
    process->Update(state.step);
    camp->active = was_active;
    for (CProcess* p : above)
        if (system_local::on_stack(p)) BringProcessToTop(p);
    --scene.script_hold_count;
}

// ---- the process holder --------------------------------------------------------------------------------

process::immediate::process_t& camp_process() {
    static process::immediate::process_t holder("Camp");
    return holder;
}

system_t* running_camp() {
    const auto& body = camp_process().body;
    return body ? dynamic_cast<system_t*>(body->core.get()) : nullptr;
}

int32_t start(std::shared_ptr<io_t> io, std::shared_ptr<facilitator_t> place) {
    process::immediate::process_t& holder = camp_process();
    if (holder.body) return -1;
    return holder.start([&]() -> std::shared_ptr<core::core_t> {
        return make_pre_shared<system_t>(system_args_t{std::move(place), std::move(io)});
    });
}

}  // namespace quenlow::camp
