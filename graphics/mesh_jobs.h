// The pool of worker threads that skin meshes.
//
// Skinning writes a container's working mesh from its bind mesh and the
// combined matrices of its bones. While a job batch is open
// (the pool's `mesh_job_batch_depth` ≥ 1, raised by the owner of a pass over its models),
// `QueueMeshJob` hands the work to 2 to 8 workers; otherwise it skins at once.
// The main thread calls `WaitMeshJobs` before anything reads or replaces a
// working mesh; the operations of d3d_object.h do so themselves.
//
// Invariants: a container is skinned by one worker at a time and has at most
// one pending job; a pending job keeps its object alive; an object whose last
// reference a worker drops is destroyed on the main thread at the next wait.
// Locks: the job lock is taken before the mesh-object lock, never after it.
// The workers make no GL calls.
#pragma once

#include <cstdint>

#include "graphics/d3d_app.h"
#include "platform/d3d/mesh.h"

class D3DObject;
struct MeshContainer;

// ---- skinning ----------------------------------------------------------------------
HRESULT UpdateSkinnedMesh(MeshContainer* container, d3d::SkinBuffer* buffer);
// At once on the calling thread (after waiting for the pool when it runs); 0 for
// a container without skin.
HRESULT UpdateSkinnedMeshNow(MeshContainer* container);

// ---- the pool ----------------------------------------------------------------------
// The pool's count of open job batches (`mesh_job_batch_depth`); main thread only. The
// owner of a pass over its models raises it before the pass and lowers it after; when
// it is back at 0 while the pool runs, the owner calls WaitMeshJobs.
int32_t& MeshJobBatchDepth();
HRESULT QueueMeshJob(D3DObject* object, MeshContainer* container);
// Returns when every job queued before the call is done; destroys the objects
// that workers released last.
void WaitMeshJobs();
// True from a queued job until the next wait or stop.
bool MeshJobsRunning();
// Ends the workers (waiting for their jobs); the pool starts again on demand.
void StopMeshJobs();
// Workers for a processor count: one fewer, 2 at least, 8 at most.
uint32_t MeshWorkersFor(uint32_t processors);

// Inside the graphics layer: true on a skinning worker.
bool OnMeshWorker();
// Takes and releases the job lock once (drawing does this when the pool is idle).
void TouchMeshJobLock();
