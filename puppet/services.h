// What puppets need of the effect system, which stands above them: starting an effect
// by number for an effect part, steering and ending it, and the grey smoke of smoke
// events. The effect system implements `effect_service_i` and installs it at start-up;
// until then effect parts draw nothing and smoke events do nothing. Tests install a
// recording fake. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/d3d/math.h"

namespace quenlow::puppet {

// An effect asked for by number (the fields an effect part fills).
struct effect_request_t {
    int32_t number = 0;
    double time = 0;
    platform::d3d::Vector3 position;
    platform::d3d::Vector3 target;
    float rotation[3] = {0, 0, 0};  // [0] is the facing angle
    float power = 0;
    int32_t element = 0;
    float param1 = 0;
    float param2 = 0;
};

// A running effect held by one owner. Destroying the handle ends the effect: it is
// unregistered and deleted (the owner's effect is kept for it, never by the list).
class effect_i {
public:
    virtual ~effect_i() = default;
    virtual void set_position(const platform::d3d::Vector3& position) = 0;
    virtual void set_scale(float scale) = 0;
};

class effect_service_i {
public:
    virtual ~effect_service_i() = default;
    // Starts the request's effect with the interface-effect flag set to !world for the
    // call; the effect comes back registered and kept for its holder. Null when the
    // number has no effect to steer.
    virtual std::unique_ptr<effect_i> play(const effect_request_t& request, bool world) = 0;
    // Grey smoke at a point, as an interface effect: a puff pair, or one cloud.
    virtual void spawn_grey_smoke(const platform::d3d::Vector3& at, float size, bool cloud) = 0;
};

// The installed service; null while none.
inline effect_service_i* effect_service = nullptr;

// Plays a sound event (name, volume); the sound cache's play by default.
extern std::function<void(const char* name, float volume)> play_event_sound;

}  // namespace quenlow::puppet
