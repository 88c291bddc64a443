// What the scene cores share across the process: the registry of cores with the
// cursor requests and the mouse tracker, and the design space's transform with the
// area it was made for. Only core.cpp changes them; the tests' support library
// forgets them between cases. Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core.h"
#include "platform/d3d/types.h"

namespace quenlow::core::detail {

struct registry_t {
    std::vector<std::weak_ptr<core_t>> cores;
    float rest_x = std::numeric_limits<float>::quiet_NaN();
    float rest_y = std::numeric_limits<float>::quiet_NaN();
    int32_t kind = -1;  // the kind last set, -1 before the first
    std::vector<std::weak_ptr<cursor_request_t>> requests;
    bool mouse_mode = false;
    // Where the mouse stood when mouse mode went off (NaN: taken at the next look).
    float mode_x = std::numeric_limits<float>::quiet_NaN();
    float mode_y = std::numeric_limits<float>::quiet_NaN();
    uint32_t game_moves = 0;  // the shell's count of the game's own cursor moves, last seen
};

extern registry_t g_registry;
inline registry_t& registry() {
    return g_registry;
}

struct design_space_t {
    draw::matrix_ptr matrix;
    platform::d3d::Rect area{};
};
extern design_space_t g_design_space;
inline design_space_t& design_space_cache() {
    return g_design_space;
}

}  // namespace quenlow::core::detail
