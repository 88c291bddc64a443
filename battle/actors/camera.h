// The camera, light and music state of the implement object.
//
// The camera itself (current and requested look-at, view and perspective, the speeds
// with which they follow, the shake list and the light table) is the scene's 3D layer;
// these types only write requests into it. The regard follows one actor, leading
// 2.5 units ahead while it walks; the focus is an actor the camera can be brought to.
// A light fades in, stays while its owner lives and fades out, holding one of the
// layer's eight light slots meanwhile. Music goes through `music_service()`, which the
// scenario player installs (nothing happens without it). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/advancer.h"
#include "engine/has_3d.h"
#include "engine/suicider.h"
#include "platform/d3d/types.h"

namespace quenlow::Interface {

class actor_t;

// The values the camera returns to, and the speed sets of the camera controller.
// Taken from the layer's loaded view the first time they are needed, unless the
// battle has set them before.
struct camera_defaults_t {
    bool known = false;
    float yaw = 0, pitch = 0, distance = 0, fov = 0, aspect = 0;
    std::array<float, 6> far_speeds{};  // look-at x, y, z, then yaw, pitch, distance
    std::array<float, 3> near_speeds{};  // look-at x, y, z
    std::array<float, 2> perspective_speeds{};
};

struct camera_state_t {
    std::weak_ptr<actor_t> focus;
    int32_t regard_state = 0;  // 0 to be decided, 1 locked, -1 travelling
    bool lead_active = false;
    platform::d3d::Vector3 lead_offset{};
    platform::d3d::Vector3 regard_last{};
    std::weak_ptr<actor_t> regard_target;
    std::vector<std::weak_ptr<void>> regard_holders;  // while one lives the follow is suspended
    std::array<bool, 3> view_overridden{};
    std::array<bool, 2> perspective_overridden{};
    camera_defaults_t defaults;
};

// A light in one slot of the layer's light table.
class light_t : public advancer::node_t, public suicider::node_t, public suicider::has_on_suicide {
public:
    light_t(core::has_3d_t::implement_t* layer, std::weak_ptr<void> owner, const platform::d3d::Light& light,
            double fade_in, double fade_out);
    void advance(const inputter::state_t& state) override;
    void on_suicide(bool owner_ends) override;
    // Writes the current light into the slot (point lights: NaN position parts become 0).
    void write();

    std::weak_ptr<core::has_3d_t::implement_t> layer;
    int32_t slot = -1;
    std::weak_ptr<void> owner;
    platform::d3d::Light base, current;
    double fade_in = 0, fade_out = 0, elapsed = 0;
    int32_t phase = -1;  // -1 fading in, 0 steady, 1 fading out
    bool slot_valid = false;
};

// What the music command needs of the scenario player and the saved game.
class music_service_i {
public:
    virtual ~music_service_i() = default;
    virtual int32_t music_variable() = 0;  // the script variable "MusicNo"
    // The saved music number of the dungeon section (0: none); false without a section.
    virtual bool saved_music(int32_t& number) = 0;
    virtual void store_saved_music(int32_t number) = 0;
    virtual void fade_music_volume(int32_t percent, double seconds) = 0;
    virtual void stop_scenario_music() = 0;
    virtual void play_music_number(int32_t number, int32_t a, int32_t b) = 0;
};
music_service_i*& music_service();

// The music modes: 0 saves "MusicNo" and fades the music out, 1 stops it, 2 stops it
// and plays the saved number again.
void music_control(int32_t mode);

}  // namespace quenlow::Interface
