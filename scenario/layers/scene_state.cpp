/*
 * Keeps the one scene state, built on first use, and reads the skip flag.
 */
#include "scenario/layers/scene_state.h"

#include "graphics/shell_services.h"

namespace quenlow::scenario {

scene_state_t& SceneState() {
    static scene_state_t state;
    return state;
}

bool SkipEffective() {
    return app::skip_mode != 0;
}

}  // namespace quenlow::scenario
