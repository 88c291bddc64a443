// The place the dungeon's menu key opens until the camp's full places exist: a
// command menu with "Organize belongings" (the belongings sorted into their usual
// order) and "Back", each described in the balloon. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/core/menu_tree.h"

namespace quenlow::camp {

inline constexpr int32_t kCommandOrganizeBelongings = 65;
inline constexpr int32_t kCommandBackToDungeon = 57;

class least_place_t : public facilitator_t {
public:
    least_place_t() { outside_battle = false; }
    void start(system_t& system) override;
};

class least_command_menu_t : public command_menu_t {
public:
    least_command_menu_t(const std::shared_ptr<node_t>& self, system_t* camp);

    void open() override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
    void on_cancel(inputter::state_t& state, bool repeat) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;

    std::shared_ptr<void> shown;  // the balloon's show token while the menu lives
};

// Opens the least place over the running dungeon; the camp body while it runs.
std::shared_ptr<void> open_least_place();

}  // namespace quenlow::camp
