// How many mesh objects and containers are registered now, for tests: what a load or a
// release left behind (each counted under the mesh-object lock); and the skinning pool's
// workers with the knobs that size it, refuse its threads or hold its jobs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "graphics/d3d_object.h"
#include "graphics/mesh_pool.h"
#include "olib/critical_section.h"

inline size_t MeshObjectCount() {
    quenlow::critical_section_guard_t guard(&MeshObjectLock());
    return MeshObjectList().size();
}

inline size_t MeshContainerCount() {
    quenlow::critical_section_guard_t guard(&MeshObjectLock());
    return MeshContainerList().size();
}

// Workers the pool has now (0 before the first batch job).
inline uint32_t MeshWorkerCount() {
    std::lock_guard lock(TheMeshPool().lock);
    return static_cast<uint32_t>(TheMeshPool().workers.size());
}

// The processor count the pool sizes itself by from its next start (0: the system's).
inline void SetMeshProcessorCount(uint32_t processors) {
    std::lock_guard lock(TheMeshPool().lock);
    TheMeshPool().processors = processors;
}

// While set, the pool's threads cannot be made.
inline void RefuseMeshThreads(bool refuse) {
    std::lock_guard lock(TheMeshPool().lock);
    TheMeshPool().refuse_threads = refuse;
}

// While held, workers take no job, so that a test can act while jobs are pending; letting
// go wakes them.
inline void HoldMeshJobs(bool hold) {
    mesh_pool_t& p = TheMeshPool();
    std::lock_guard lock(p.lock);
    p.hold_jobs = hold;
    if (!hold) {
        std::fill(p.wake.begin(), p.wake.end(), 1);
        p.wake_signal.notify_all();
    }
}
