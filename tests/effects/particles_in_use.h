// How many particles of a particle scene are live: what the tests and the
// benchmarks read of a scene's pool.
#pragma once

#include <cstddef>

#include "effects/runtime/particle_scene.h"

inline size_t ParticlesInUse(const CSceneMgr& scene) {
    size_t n = 0;
    for (const auto& p : scene.particles) n += p && (p->flags & CSceneMgr::kInUse) ? 1 : 0;
    return n;
}
