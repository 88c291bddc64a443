// What a scene core's 3D layer calls in the effect runtime each frame.
//
// The effect runtime lives above the engine; it implements this interface and
// installs it in `effect_services` at start-up (and removes it before it goes).
// While none is installed the 3D layer calls nothing and draws no effects. Tests
// install a recording fake. Main thread only.
//
// Per frame the layer calls, in this order: `update` (from its advance), then in its
// draw `store_view`, `refresh_view` and `apply_lights`, then `draw_pass` once per
// effect category it draws, and `clear_one_shot_request` at the end of its advance.
#pragma once

#include <cstdint>

#include "platform/d3d/math.h"

namespace quenlow::core {

// The view of the frame as the 3D layer set it up, for effects that face the camera.
struct effect_view_t {
    platform::d3d::Vector3 eye;
    platform::d3d::Vector3 at;
    float distance = 0;
    float axis = 0;       // radians about the vertical axis
    float elevation = 0;  // radians
    platform::d3d::Matrix view;
    platform::d3d::Matrix projection;
};

// Which effect groups an update advances.
enum class effect_update_t : uint8_t {
    normal,      // the process-wide group mask as it stands
    all_groups,  // group mask 0x7FFFFFFF with the update flag set, both restored after
    group_2,     // only group 2 (the layer's effect hold is alive)
};

class effect_services_i {
public:
    virtual ~effect_services_i() = default;

    // ---- camera and lights (before effects advance and draw) ----------------------
    // Keeps the frame's view for the effect camera.
    virtual void store_view(const effect_view_t& view) = 0;
    // Refreshes the effect camera from the device's camera record.
    virtual void refresh_view() = 0;
    // Gives every live effect light a device light of its own.
    virtual void apply_lights() = 0;

    // ---- advance -------------------------------------------------------------------
    virtual void update(double step, effect_update_t groups) = 0;
    // Clears the runtime's pending one-shot request.
    virtual void clear_one_shot_request() = 0;

    // ---- draw ----------------------------------------------------------------------
    // Draws the effects of one category whose layer bits meet the mask.
    virtual void draw_pass(int32_t category, uint32_t layer_mask) = 0;
};

// The installed runtime; null while none.
inline effect_services_i* effect_services = nullptr;

}  // namespace quenlow::core
