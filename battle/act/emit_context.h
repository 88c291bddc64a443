// The state of one emission pass over a turn's order list.
//
// Orders are emitted in list order through one context: it remembers the last
// command recorded for each unit (the chaining rule of toppable orders), the latest
// focus (where moves, stands and actions start), the joins an action installs for
// the actions after it, and a camera return and a warp that are due when the pass
// ends. The context lives on the caller's stack for one pass; ending it pushes a
// pending camera return and releases a pending warp behind everything the main
// container runs. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/base/cells.h"
#include "battle/base/interface.h"

namespace quenlow::battle::act {

struct emit_context_t {
    explicit emit_context_t(const Interface::interface_t* facade_ptr) : facade(facade_ptr) {}
    emit_context_t(const emit_context_t&) = delete;
    emit_context_t& operator=(const emit_context_t&) = delete;
    // Ends the pass: the camera return, then the warp's release, behind everything.
    ~emit_context_t();

    // ---- focuses ----
    // The start node of a move or a stand of the unit.
    Interface::node_ptr begin_unit_focus(int32_t unit);
    // The start node of an action of the subject over the target units; actions with
    // the same non-zero tag in a row share one start node.
    Interface::node_ptr begin_action_focus(int32_t subject, const std::vector<int32_t>& targets, int32_t tag,
                                           bool own_only);
    struct focus_change_t {
        int32_t previous = 0;
        bool already_focused = false;
    };
    focus_change_t set_focus(int32_t mode, int32_t unit, int32_t tag);
    Interface::node_ptr record_focus_start(Interface::node_ptr start, int32_t unit, bool joined,
                                           bool own_only);

    // ---- warp and camera ----
    void queue_warp(const Interface::node_ptr& tail, int32_t unit, std::shared_ptr<Interface::warp_t> warp);
    bool flush_warp(const Interface::node_ptr& tail);
    bool flush_camera_return(const Interface::node_ptr& tail);

    const Interface::interface_t* facade = nullptr;
    std::map<int32_t, Interface::node_ptr> last_command;
    Interface::node_ptr join_all;
    Interface::node_ptr join_own;
    bool warp_queued = false;
    int32_t focus_unit = 0;
    int32_t focus_mode = 0;  // 0 none, 1 unit focus, 2 action focus
    int32_t focus_tag = 0;
    std::weak_ptr<driver::node_t> focus_start;
    int32_t focus_on_main = 0;  // non-zero: the next focus waits on the main container
    std::set<int32_t> focused_units;
    int32_t focus_stage = 0;  // 1 after a unit focus, 2 after an action focus
    stratum::both_edge_t camera_return_area{};
    int32_t camera_return_arg = 0;
    bool camera_return_pending = false;
    std::shared_ptr<int> warp_token;
};

}  // namespace quenlow::battle::act
