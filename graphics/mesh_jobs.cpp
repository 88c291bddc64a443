/*
 * Skins meshes on a small set of worker threads, or on the calling thread when no batch is open or
 * no thread will start. A queued container sits in `jobs`, moves to `in_progress` when a worker
 * takes it, and leaves that set once the skinning call returns. The `idle` and `wake` flags, one
 * of each per worker and guarded by the job lock, carry the hand-over: queueing, waiting and
 * stopping clear `idle` and set `wake`, and a worker raises `idle` again before it sleeps or ends.
 */
#include "graphics/mesh_jobs.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "graphics/d3d_object.h"
#include "graphics/mesh_pool.h"
#include "olib/log.h"
#include "olib/system_report.h"

namespace {

thread_local bool on_mesh_worker = false;

// Atomic because it is read without the job lock; the writes here are made under it.
std::atomic<bool> running{false};

void WorkerLoop(uint32_t i) {
    on_mesh_worker = true;
    mesh_pool_t& p = TheMeshPool();
    // Each worker has its own scratch buffer, so skinning can run with the job lock released.
    d3d::SkinBuffer buffer;
    std::unique_lock lk(p.lock);
    for (;;) {
        p.idle[i] = 0;
        while (!p.jobs.empty() && !p.hold_jobs) {
            // A container queued again while it is being skinned stays pending until that run
            // ends, so two workers never write one mesh at once.
            auto it = std::find_if(p.jobs.begin(), p.jobs.end(),
                                   [&](const auto& job) { return p.in_progress.count(job.first) == 0; });
            if (it == p.jobs.end()) {
                // Every pending container is being skinned by another worker.
                lk.unlock();
                // The lock must be free during the sleep, or the busy worker could not take it to
                // clear its in_progress entry.
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
                lk.lock();
                continue;
            }
            MeshContainer* container = it->first;
            // The reference moves out before the erase, which would otherwise drop it; it keeps
            // the object alive while the lock is released.
            mesh_job_ref_t ref = std::move(it->second);
            p.jobs.erase(it);
            p.in_progress.insert(container);
            lk.unlock();
            // A failure leaves the working mesh as it was; the next frame tries again.
            UpdateSkinnedMesh(container, &buffer);
            lk.lock();
            p.in_progress.erase(container);
            ref.reset();  // may be the last reference: destruction waits for the main thread
        }
        // Tested after the job loop, so a stop lets the queued jobs finish first, unless they are
        // held.
        if (p.stop) {
            p.idle[i] = 1;
            p.idle_signal.notify_all();
            return;
        }
        // The flag is read under the lock, so a wake-up sent before this worker sleeps is not
        // lost: it goes round again instead.
        if (!p.wake[i]) {
            p.idle[i] = 1;
            p.idle_signal.notify_all();
            p.wake_signal.wait(lk, [&] { return p.wake[i] != 0; });
        }
        p.wake[i] = 0;
    }
}

bool AllIdle(const mesh_pool_t& p) {
    return std::all_of(p.idle.begin(), p.idle.end(), [](char c) { return c != 0; });
}

// Starts the workers under the job lock; false when not one thread could start.
bool StartWorkers(mesh_pool_t& p) {
    uint32_t processors = p.processors;
    if (processors == 0) {
        const SystemReport* report = CollectSystemReport();
        processors = report ? std::max(report->logicalProcessors, report->cpuCount) : 1;
    }
    const uint32_t n = MeshWorkersFor(processors);
    p.idle.assign(n, 0);
    p.wake.assign(n, 1);
    for (uint32_t i = 0; i < n; ++i) {
        try {
            if (p.refuse_threads)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            // The new thread blocks on the job lock, which the caller holds, so it cannot index
            // idle or wake before they get their final size below.
            p.workers.emplace_back(WorkerLoop, i);
        } catch (const std::system_error& e) {
            if (!p.logged_thread_failure) {
                p.logged_thread_failure = true;
                WriteLogLine("%s: %s", "QueueMeshJob", e.what());
            }
            // Stopping at the first failure keeps worker numbers dense: if the third of four
            // threads fails, workers 0 and 1 own slots 0 and 1.
            break;
        }
    }
    // Slots of threads that did not start go.
    p.idle.resize(p.workers.size());
    p.wake.resize(p.workers.size());
    return !p.workers.empty();
}

std::mutex& SharedBufferLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

mesh_pool_t& TheMeshPool() {
    static mesh_pool_t pool;
    return pool;
}

void mesh_pool_t::Stop() {
    std::unique_lock lk(lock);
    if (workers.empty()) {
        running = false;
        return;
    }
    stop = true;
    // Clearing the old idle flags makes the wait below last until each worker has woken, seen stop
    // and reported again.
    std::fill(idle.begin(), idle.end(), 0);
    std::fill(wake.begin(), wake.end(), 1);
    wake_signal.notify_all();
    idle_signal.wait(lk, [&] { return AllIdle(*this); });
    std::vector<std::thread> ending = std::move(workers);
    workers.clear();
    lk.unlock();
    for (std::thread& t : ending) t.join();
    lk.lock();
    idle.clear();
    wake.clear();
    next = 0;
    running = false;
}

int32_t& MeshJobBatchDepth() {
    return TheMeshPool().mesh_job_batch_depth;
}

bool OnMeshWorker() {
    return on_mesh_worker;
}

uint32_t MeshWorkersFor(uint32_t processors) {
    // Raising 0 to 1 keeps the subtraction from wrapping round to a huge count. So 0 gives 2
    // workers, 6 gives 5 and 16 gives 8.
    const uint32_t w = std::max(processors, 1u);
    return std::clamp(w - 1, 2u, 8u);
}

bool MeshJobsRunning() {
    return running.load();
}

void TouchMeshJobLock() {
    std::lock_guard lk(TheMeshPool().lock);
}

HRESULT UpdateSkinnedMesh(MeshContainer* container, d3d::SkinBuffer* buffer) {
    if (!container || !container->skin_info || !container->bind_mesh || !container->mesh) return E_INVALIDARG;
    const d3d::SkinInfo& skin = *container->skin_info;
    const uint32_t n = skin.bone_count();
    if (container->bone_matrices.size() < n) return E_FAIL;
    // Grows but never shrinks, with 64 spare: 30 bones make room for 94, so a later container of
    // 90 needs no new allocation.
    if (buffer->matrices.size() < n) buffer->matrices.resize(size_t{n} + 64);
    for (uint32_t i = 0; i < n; ++i) {
        // A missing matrix returns before either vertex buffer is locked, so nothing is left to
        // unlock.
        if (!container->bone_matrices[i]) return E_FAIL;
        d3d::MatrixMultiply(&buffer->matrices[i], skin.bone(i).offset, *container->bone_matrices[i]);
    }
    void* dummy = nullptr;
    container->bind_mesh->LockVertexBuffer(d3d::kLockReadOnly, &dummy);
    container->mesh->LockVertexBuffer(0, &dummy);
    const HRESULT r =
        skin.UpdateSkinnedMesh(buffer->matrices.data(), *container->bind_mesh, container->mesh.get(), buffer);
    container->mesh->UnlockVertexBuffer();
    container->bind_mesh->UnlockVertexBuffer();
    return r;
}

HRESULT UpdateSkinnedMeshNow(MeshContainer* container) {
    if (running) WaitMeshJobs();
    if (!container || !container->skin_info) return S_OK;
    static d3d::SkinBuffer shared;
    // The static buffer is shared by all callers of this function, so they skin one after another.
    std::lock_guard lk(SharedBufferLock());
    return UpdateSkinnedMesh(container, &shared);
}

HRESULT QueueMeshJob(D3DObject* object, MeshContainer* container) {
    mesh_pool_t& p = TheMeshPool();
    if (p.mesh_job_batch_depth < 1) return UpdateSkinnedMeshNow(container);
    if (!container || !container->skin_info) return S_OK;
    {
        // This scope ends before the fallback below, which may call WaitMeshJobs and take the same
        // non-recursive lock.
        std::lock_guard lk(p.lock);
        if (!p.workers.empty() || StartWorkers(p)) {
            // Queueing a container twice replaces the reference and leaves one job; the older
            // reference is dropped with the temporary.
            p.jobs[container] = mesh_job_ref_t(object);
            // Clears what an earlier Stop left behind, before new workers can get the lock and
            // read it.
            p.stop = false;
            running = true;
            const uint32_t n = static_cast<uint32_t>(p.workers.size());
            for (uint32_t k = 0; k < n; ++k) {
                // The search starts after the worker woken last: with next 1 and four workers it
                // tries 2, 3, 0, 1. If none is idle nobody is woken, since a busy worker looks at
                // the queue again before it sleeps.
                const uint32_t i = (p.next + 1 + k) % n;
                if (!p.idle[i]) continue;
                p.idle[i] = 0;
                p.wake[i] = 1;
                p.next = i;
                // The workers share one condition variable, so notify_one could reach a worker
                // whose own wake flag is 0.
                p.wake_signal.notify_all();
                break;
            }
            return S_OK;
        }
    }
    // No worker could start: the job is done here and now instead.
    return UpdateSkinnedMeshNow(container);
}

void WaitMeshJobs() {
    mesh_pool_t& p = TheMeshPool();
    {
        std::unique_lock lk(p.lock);
        if (!p.workers.empty()) {
            // Forces a fresh pass by every worker, so the idle flags awaited below are not left
            // over from before this call.
            std::fill(p.idle.begin(), p.idle.end(), 0);
            std::fill(p.wake.begin(), p.wake.end(), 1);
            p.wake_signal.notify_all();
            p.idle_signal.wait(lk, [&] { return AllIdle(p) && p.jobs.empty() && p.in_progress.empty(); });
        }
        running = false;
    }
    if (!OnMeshWorker()) DestroyReleasedMeshObjects();
}

void StopMeshJobs() {
    TheMeshPool().Stop();
    if (!OnMeshWorker()) DestroyReleasedMeshObjects();
}
