// The description lines of floor objects the player meets (items and traps), and
// two small services of the screen: the player's floor state refreshed after an
// equipment change, and the variant count of a battle message text.
//
// A note batch is a short-lived local: objects are added, their lines are queued as
// log lines chained one after another (each skipped at run time while the shared
// skip flag is set), and a pause may follow them. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/base/interface.h"

namespace quenlow::battle {

class battle_system_t;
class system_t;
namespace unit {
class lower_t;
}

// The number of texts of battle text group 2 for an id: 0 without a text.
int32_t bt_variant_count(int32_t id);

class lower_notes_t {
public:
    explicit lower_notes_t(system_t& system);

    // Appends the object's description lines (items and traps; others add nothing).
    void add(const unit::lower_t& object);
    // Queues the lines behind the head (the root container for none); the last
    // queued node, or the head when nothing was queued.
    Interface::node_ptr flush(const Interface::node_ptr& head, const std::shared_ptr<bool>& skip);
    // A 0.5 s wait behind the node when lines were queued since the last pause.
    void pause_after(const Interface::node_ptr& tail);

    std::vector<std::string> lines;
    system_t* system;
    bool queued = false;
    uint64_t serial;
};

// After an equipment change: the orders of the player's floor state played at once.
void refresh_player_floor_state(battle_system_t& system);

}  // namespace quenlow::battle
