/*
 * Drains the two gain lists of the run record into chains of orders whose callbacks run later,
 * when the presentation reaches them. Each play function takes one group at a time off its list,
 * gives it its own logic serial and packs it into a callable with a weak link to the battle and a
 * copy of a token shared by the whole call. The same token goes to the controller. A running
 * callable locks the battle, pushes the display to the sub container and then sets script
 * variables.
 */
#include "battle/screen/youkon_kotodama.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "battle/base/interface.h"
#include "battle/base/logic_serial.h"
#include "battle/screen/main.h"
#include "battle/stratum/floor.h"
#include "battle/system/battle_system.h"
#include "battle/system/presentation_script.h"
#include "data/run_state.h"
#include "engine/driver.h"
#include "engine/script/game_variables.h"

namespace quenlow::battle {

namespace {

using Interface::node_ptr;

constexpr double kLogLead = 0.25;

const Interface::interface_t* facade_of(const battle_system_t& system) {
    return system.interface ? system.interface->commands() : nullptr;
}

// The battle a callback belongs to, while it lives.
std::weak_ptr<core::core_t> weak_battle(battle_system_t& system) {
    return static_cast<core::core_t&>(system)._weak_this;
}
// `held` belongs to the caller and must outlive every use of the returned raw pointer, since it is
// what keeps the battle alive.
battle_system_t* lock_battle(const std::weak_ptr<core::core_t>& weak, std::shared_ptr<core::core_t>& held) {
    held = weak.lock();
    return held ? static_cast<battle_system_t*>(held.get()) : nullptr;
}

// A cell number of the floor as a cell; no cell when it lies outside.
stratum::cell_t cell_of(const battle_system_t& system, uint32_t index) {
    const stratum::floor_t* floor = system.floor;
    if (floor == nullptr || floor->width <= 0 || index >= floor->cell_count)
        return {stratum::kUnsetCoord, stratum::kUnsetCoord};
    const auto width = static_cast<uint32_t>(floor->width);
    // Cells are numbered row by row: with a width of 40, index 85 gives column 5 of row 2.
    return {static_cast<int32_t>(index % width), static_cast<int32_t>(index / width)};
}

// The wait, the log line and the pop-up of one gain in the sub container.
void show_gain(battle_system_t& system, const std::string& text, uint64_t serial, node_ptr pop_up) {
    const Interface::interface_t* f = facade_of(system);
    if (f == nullptr) return;
    f->get_sub_container()
        ->push(f->wait_time(kLogLead))
        ->push(f->log(serial, counted_string_t::from_std_string(text)))
        ->push(std::move(pop_up));
}

// The controller stays busy while any event of the call waits.
void hold_controller(battle_system_t& system, const std::shared_ptr<int32_t>& token) {
    // The cast yields null when the controller is gone or is of another type; the token is then
    // simply not registered.
    if (const auto controller = std::dynamic_pointer_cast<main_t>(system.main.lock()))
        controller->open_windows.push_back(token);
}

// The chain of one call's orders: it starts with a wait of 0 s in the main container.
node_ptr start_chain(battle_system_t& system) {
    const Interface::interface_t* f = facade_of(system);
    return f != nullptr ? f->get_main_container()->push(f->wait_time(0.0)) : nullptr;
}

struct youkon_event_t {
    uint32_t cell = 0;
    std::shared_ptr<int32_t> token;
    std::weak_ptr<core::core_t> battle;
    int32_t count = 0;
    uint64_t serial = 0;

    // The variable is set outside the battle check, so the script event still gets its count when
    // the battle or its facade is gone.
    void operator()() const {
        std::shared_ptr<core::core_t> held;
        if (battle_system_t* system = lock_battle(battle, held)) {
            if (const Interface::interface_t* f = facade_of(*system))
                show_gain(*system, youkon_gain_text(count), serial,
                          f->pop_kotodama_at2(cell_of(*system, cell), count));
        }
        SetNamedVar("BtlArg1", count);
    }
};

struct kotodama_event_t {
    int32_t id = 0;
    uint32_t cell = 0;
    std::shared_ptr<int32_t> token;
    std::weak_ptr<core::core_t> battle;
    uint64_t serial = 0;

    void operator()() const {
        std::shared_ptr<core::core_t> held;
        if (battle_system_t* system = lock_battle(battle, held)) {
            if (const Interface::interface_t* f = facade_of(*system))
                show_gain(*system, kotodama_gain_text(id), serial,
                          f->pop_kotodama_at(cell_of(*system, cell), id));
        }
        SetNamedVar("BtlArg0", id & 0xFFFF);
        // Two fields are cut from one id: the low 16 bits, and the four bits from bit 20 up. An id
        // of 0x300012 gives 18 and 3.
        SetNamedVar("BtlArg1", (id >> 20) & 0x0F);
    }
};

}  // namespace

bool play_pending_youkon(battle_system_t& system) {
    std::deque<uint32_t>& queue = data::get_dung2_record().queue;
    if (queue.empty()) return false;
    auto token = std::make_shared<int32_t>(0);
    node_ptr chain = start_chain(system);
    const Interface::interface_t* f = facade_of(system);
    while (!queue.empty()) {
        // A copy is needed, because the erase below removes the front element itself while it
        // compares.
        const uint32_t v = queue.front();
        // Takes out all equal cells at once and uses their number as the count: a queue of 7, 9, 7
        // gives cell 7 with 2, then cell 9 with 1.
        const auto removed = std::erase(queue, v);
        ++logic_serial;
        youkon_event_t event{v, token, weak_battle(system), static_cast<int32_t>(removed), logic_serial};
        // A chain exists only when the facade does, so `f` needs no test here. Without a facade
        // the list is still emptied and the serial still advances, but no event is queued.
        if (chain)
            chain = chain->push(f->push_order(counted_string_t::from_cstr("youkon"), std::move(event), {}));
    }
    hold_controller(system, token);
    return true;
}

bool play_pending_kotodama(battle_system_t& system) {
    std::vector<std::pair<int32_t, uint32_t>>& pairs = data::get_dung2_record().pairs;
    if (pairs.empty()) return false;
    auto token = std::make_shared<int32_t>(0);
    node_ptr chain = start_chain(system);
    const Interface::interface_t* f = facade_of(system);
    while (!pairs.empty()) {
        const std::pair<int32_t, uint32_t> p = pairs.front();
        // `p` is a copy for the same reason as in the youkon loop. Only pairs equal in both id and
        // cell go together; the same id at another cell stays for its own event.
        std::erase(pairs, p);
        ++logic_serial;
        kotodama_event_t event{p.first, p.second, token, weak_battle(system), logic_serial};
        if (chain)
            chain = chain->push(f->push_order(counted_string_t::from_cstr("kotodama"), std::move(event), {}));
    }
    hold_controller(system, token);
    return true;
}

}  // namespace quenlow::battle
