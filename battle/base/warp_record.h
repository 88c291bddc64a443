// The warp of one action, shared by the action and the facade's warp executor.
//
// The action makes it when its use comes with a warp placement (the source: origin
// and destination cells and directions); the facade makes at most one executor at a
// time for the warping unit's actor and keeps it here weakly. The executor warps the
// actor out when it is made and back when it goes (when `executor_flag` is set).
#pragma once

#include <cstdint>
#include <memory>

namespace quenlow::battle::logic {
class warping_t;
}

namespace quenlow::Interface {

struct warp_t {
    class executor_t;  // the facade's (battle/actors)

    int32_t player_id = 0;  // the active player when the action was made; 0: none
    int32_t unit_id = 0;    // the warping unit
    std::shared_ptr<battle::logic::warping_t> source;
    std::weak_ptr<executor_t> executor;
    int32_t number = 0;  // the action sequence's warp number
    bool executor_flag = true;
};

inline std::shared_ptr<warp_t> make_warp_record(int32_t unit_id,
                                                std::shared_ptr<battle::logic::warping_t> source) {
    if (!source) return nullptr;
    auto warp = std::make_shared<warp_t>();
    warp->unit_id = unit_id;
    warp->source = std::move(source);
    return warp;
}

}  // namespace quenlow::Interface
