// The three lines a companion's row opens in the barn's youkon list: distribute youkon
// to the companion (the distribute grid), return everything distributed to it to the
// stock, or go back. While the cursor rests on a line, the money and youkon blocks and
// the companion's sheet preview what the line would do.
//
// Returning asks first and then empties the companion's three stat counters into the
// stock, which never passes btConfig 169; counter 0 stays as it is. When the grid
// closes, the window is built again, so the return line follows the new counters.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/core/menu_tree.h"

namespace quenlow::camp {

class youkon_sub_menu_t : public menu_node_t {
public:
    enum : int32_t { kDistribute = 75, kReturn = 74, kBack = 57 };

    youkon_sub_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                      const node_path_t& parent_path, int32_t valet);

    void open() override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;
    void on_suicide(bool owner_ends) override;

    int32_t valet;
    point_t anchor;
    // Keeps the youkon stock shown in the place's youkon block.
    std::shared_ptr<int32_t> pool_target;
};

// Empties the companion's stat counters 1 to 3 into the youkon stock (capped by
// btConfig 169); the amount taken from the companion.
int32_t return_valet_youkon(int32_t valet);

}  // namespace quenlow::camp
