// The time stop: while somebody holds the bundle it hands out, the field's effects
// stand still (only interface effects run), the field draws in negative colours and
// every pause-group actor has its colours inverted and its idle animation frozen.
// Actors added while a bundle lives join the stop. A second stop during a first
// shares its token and inversion state; the scene runs again when both bundles are gone.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "graphics/render_scopes.h"

namespace quenlow::Interface {

class implement_t;
class actor_t;

// The inversion a field stage callback sets up while the stop lasts.
using invert_state_t = std::optional<graphic::auto_invert_texture01_t>;

// Starts (or joins) the stop and returns the new bundle.
std::shared_ptr<const void> begin_time_stop(implement_t& implement);
// A new pause-group actor joins a living stop.
void join_time_stop(implement_t& implement, actor_t& actor);
// The field's per-stage render callback: inverts stages 1..3 and 8..11 drawn with the
// flag set while the state lives; otherwise drops the inversion.
void invert_stage(invert_state_t* state, int32_t stage, int32_t flag);

}  // namespace quenlow::Interface
