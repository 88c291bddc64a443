// The layer action record and its action types.
//
// A layer action is a scene command (engine/script/scene_command.h: its state bits,
// code, targets, duration, ease and timing) with the values the action captured from
// the layer when it started. Its state bit 0 is "active", bit 1 "sequential" (the
// actions behind it wait until it finishes). Integer-valued types (4 fade, 9 blend,
// 11 animate, 13 priority, 15 sound volume, 16 colour) keep integers in the target
// and start words, the others float bits.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/script/scene_command.h"

namespace quenlow::scenario {

enum layer_action_type : int32_t {
    kActionPivot = 1,
    kActionMoveTo = 2,
    kActionMoveBy = 3,
    kActionFade = 4,
    kActionZoom = 5,
    kActionRotate = 6,
    kActionNone = 7,
    kActionShake = 8,
    kActionBlend = 9,
    kActionEnd = 10,
    kActionAnimate = 11,
    kActionRewind = 12,
    kActionPriority = 13,
    kActionScroll = 14,
    kActionSoundVolume = 15,
    kActionColour = 16,
    kActionLabel = 17,
};

inline constexpr int32_t kActionActive = 1;
inline constexpr int32_t kActionSequential = 2;

struct LayerAction : script::SceneCommand {
    // Float targets (types with float values).
    LayerAction(int32_t type, float first_value, float second_value, double seconds, int32_t ease_value)
        : SceneCommand(type, ease_value, seconds, first_value, second_value) {}

    uint32_t start1 = 0, start2 = 0;

    bool active() const { return (state & kActionActive) != 0; }
    bool sequential() const { return (state & kActionSequential) != 0; }
};

using action_program_t = std::vector<LayerAction>;

}  // namespace quenlow::scenario
