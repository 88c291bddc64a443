// The skinning workers' pool behind mesh_jobs.h: one process-wide instance, every field
// under its job lock unless it says otherwise. The pool's own functions are its users; tests read how many
// workers it has and set the knobs below to meet what a machine gives only now and then.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "graphics/d3d_object.h"

// One reference of an object, dropped when the holder goes.
class mesh_job_ref_t {
public:
    mesh_job_ref_t() = default;
    explicit mesh_job_ref_t(D3DObject* o) : object_(o) {
        if (object_) object_->AddRef();
    }
    mesh_job_ref_t(mesh_job_ref_t&& o) noexcept : object_(o.object_) { o.object_ = nullptr; }
    mesh_job_ref_t& operator=(mesh_job_ref_t&& o) noexcept {
        std::swap(object_, o.object_);
        return *this;
    }
    mesh_job_ref_t(const mesh_job_ref_t&) = delete;
    mesh_job_ref_t& operator=(const mesh_job_ref_t&) = delete;
    ~mesh_job_ref_t() { reset(); }
    void reset() {
        if (object_) object_->Release();
        object_ = nullptr;
    }

private:
    D3DObject* object_ = nullptr;
};

struct mesh_pool_t {
    std::mutex lock;  // the job lock
    std::condition_variable wake_signal, idle_signal;
    std::unordered_map<MeshContainer*, mesh_job_ref_t> jobs;
    std::set<MeshContainer*> in_progress;
    std::vector<std::thread> workers;
    std::vector<char> idle, wake;
    uint32_t next = 0;
    bool stop = false;
    bool logged_thread_failure = false;
    // Open job batches: jobs go to the workers only while it is at least 1. The main
    // thread's alone, read and written outside the job lock.
    int32_t mesh_job_batch_depth = 0;
    // Knobs: the processor count the pool sizes itself by (0: the system report's);
    // thread creation refused while set; workers take no job while held (whoever lets
    // go wakes them).
    uint32_t processors = 0;
    bool refuse_threads = false;
    bool hold_jobs = false;

    ~mesh_pool_t() { Stop(); }
    void Stop();
};

mesh_pool_t& TheMeshPool();
