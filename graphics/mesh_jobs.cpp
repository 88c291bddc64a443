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
#include "olib/log.h"
#include "olib/system_report.h"

int32_t mesh_job_batch_depth = 0;

namespace {

thread_local bool on_mesh_worker = false;

// One reference of an object, dropped when the holder goes.
class ObjectRef {
public:
    ObjectRef() = default;
    explicit ObjectRef(D3DObject* o) : object_(o) {
        if (object_) object_->AddRef();
    }
    ObjectRef(ObjectRef&& o) noexcept : object_(o.object_) { o.object_ = nullptr; }
    ObjectRef& operator=(ObjectRef&& o) noexcept {
        std::swap(object_, o.object_);
        return *this;
    }
    ObjectRef(const ObjectRef&) = delete;
    ObjectRef& operator=(const ObjectRef&) = delete;
    ~ObjectRef() { reset(); }
    void reset() {
        if (object_) object_->Release();
        object_ = nullptr;
    }

private:
    D3DObject* object_ = nullptr;
};

struct Pool {
    std::mutex lock;  // the job lock
    std::condition_variable wake_signal, idle_signal;
    std::unordered_map<MeshContainer*, ObjectRef> jobs;
    std::set<MeshContainer*> in_progress;
    std::vector<std::thread> workers;
    std::vector<char> idle, wake;
    uint32_t next = 0;
    bool stop = false;
    uint32_t processors_for_testing = 0;
    bool fail_threads_for_testing = false;
    bool hold_jobs_for_testing = false;
    bool logged_thread_failure = false;

    ~Pool() { Stop(); }
    void Stop();
};

std::atomic<bool> running{false};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

void WorkerLoop(uint32_t i) {
    on_mesh_worker = true;
    Pool& p = ThePool();
    d3d::SkinBuffer buffer;
    std::unique_lock lk(p.lock);
    for (;;) {
        p.idle[i] = 0;
        while (!p.jobs.empty() && !p.hold_jobs_for_testing) {
            auto it = std::find_if(p.jobs.begin(), p.jobs.end(),
                                   [&](const auto& job) { return p.in_progress.count(job.first) == 0; });
            if (it == p.jobs.end()) {
                // Every pending container is being skinned by another worker.
                lk.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
                lk.lock();
                continue;
            }
            MeshContainer* container = it->first;
            ObjectRef ref = std::move(it->second);
            p.jobs.erase(it);
            p.in_progress.insert(container);
            lk.unlock();
            // A failure leaves the working mesh as it was; the next frame tries again.
            UpdateSkinnedMesh(container, &buffer);
            lk.lock();
            p.in_progress.erase(container);
            ref.reset();  // may be the last reference: destruction waits for the main thread
        }
        if (p.stop) {
            p.idle[i] = 1;
            p.idle_signal.notify_all();
            return;
        }
        if (!p.wake[i]) {
            p.idle[i] = 1;
            p.idle_signal.notify_all();
            p.wake_signal.wait(lk, [&] { return p.wake[i] != 0; });
        }
        p.wake[i] = 0;
    }
}

bool AllIdle(const Pool& p) {
    return std::all_of(p.idle.begin(), p.idle.end(), [](char c) { return c != 0; });
}

void Pool::Stop() {
    std::unique_lock lk(lock);
    if (workers.empty()) {
        running = false;
        return;
    }
    stop = true;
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

// Starts the workers under the job lock; false when not one thread could start.
bool StartWorkers(Pool& p) {
    uint32_t processors = p.processors_for_testing;
    if (processors == 0) {
        const SystemReport* report = CollectSystemReport();
        processors = report ? std::max(report->logicalProcessors, report->cpuCount) : 1;
    }
    const uint32_t n = MeshWorkersFor(processors);
    p.idle.assign(n, 0);
    p.wake.assign(n, 1);
    for (uint32_t i = 0; i < n; ++i) {
        try {
            if (p.fail_threads_for_testing)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            p.workers.emplace_back(WorkerLoop, i);
        } catch (const std::system_error& e) {
            if (!p.logged_thread_failure) {
                p.logged_thread_failure = true;
                WriteLogLine("%s: %s", "QueueMeshJob", e.what());
            }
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

bool OnMeshWorker() {
    return on_mesh_worker;
}

uint32_t MeshWorkersFor(uint32_t processors) {
    const uint32_t w = std::max(processors, 1u);
    return std::clamp(w - 1, 2u, 8u);
}

void SetMeshProcessorCountForTesting(uint32_t processors) {
    std::lock_guard lk(ThePool().lock);
    ThePool().processors_for_testing = processors;
}

void SetMeshThreadFailureForTesting(bool fail) {
    std::lock_guard lk(ThePool().lock);
    ThePool().fail_threads_for_testing = fail;
}

void SetMeshJobHoldForTesting(bool hold) {
    Pool& p = ThePool();
    std::lock_guard lk(p.lock);
    p.hold_jobs_for_testing = hold;
    if (!hold) {
        std::fill(p.wake.begin(), p.wake.end(), 1);
        p.wake_signal.notify_all();
    }
}

uint32_t MeshWorkerCount() {
    std::lock_guard lk(ThePool().lock);
    return static_cast<uint32_t>(ThePool().workers.size());
}

bool MeshJobsRunning() {
    return running.load();
}

void TouchMeshJobLock() {
    std::lock_guard lk(ThePool().lock);
}

HRESULT UpdateSkinnedMesh(MeshContainer* container, d3d::SkinBuffer* buffer) {
    if (!container || !container->skin_info || !container->bind_mesh || !container->mesh) return E_INVALIDARG;
    const d3d::SkinInfo& skin = *container->skin_info;
    const uint32_t n = skin.bone_count();
    if (container->bone_matrices.size() < n) return E_FAIL;
    if (buffer->matrices.size() < n) buffer->matrices.resize(size_t{n} + 64);
    for (uint32_t i = 0; i < n; ++i) {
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
    std::lock_guard lk(SharedBufferLock());
    return UpdateSkinnedMesh(container, &shared);
}

HRESULT QueueMeshJob(D3DObject* object, MeshContainer* container) {
    if (mesh_job_batch_depth < 1) return UpdateSkinnedMeshNow(container);
    if (!container || !container->skin_info) return S_OK;
    Pool& p = ThePool();
    {
        std::lock_guard lk(p.lock);
        if (!p.workers.empty() || StartWorkers(p)) {
            p.jobs[container] = ObjectRef(object);
            p.stop = false;
            running = true;
            const uint32_t n = static_cast<uint32_t>(p.workers.size());
            for (uint32_t k = 0; k < n; ++k) {
                const uint32_t i = (p.next + 1 + k) % n;
                if (!p.idle[i]) continue;
                p.idle[i] = 0;
                p.wake[i] = 1;
                p.next = i;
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
    Pool& p = ThePool();
    {
        std::unique_lock lk(p.lock);
        if (!p.workers.empty()) {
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
    ThePool().Stop();
    if (!OnMeshWorker()) DestroyReleasedMeshObjects();
}
