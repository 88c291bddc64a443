/*
 * Resizes, locks and draws the vertex and index buffers of a mesh. ResizeOne makes a new buffer
 * through its holder's Create, copies the old contents and swaps it in; locking and drawing then
 * use the buffer the holder has at that moment.
 */
#include "effects/runtime/mesh_buffers.h"

#include <algorithm>
#include <cstring>

namespace {

// Replaces a buffer by one of a new count, copying what fits; count 0 releases it.
template <class Holder>
bool ResizeOne(Holder& holder, uint32_t count, uint32_t element_size) {
    // A matching count is not enough: a holder whose count is set but whose buffer is absent still
    // gets one.
    if (count == holder.count && (holder.buffer || count == 0)) return true;
    if (count == 0) {
        holder.buffer.reset();
        holder.count = 0;
        return true;
    }
    auto fresh = holder.Create(count);
    if (!fresh) return false;
    if (holder.buffer) {
        void* to = nullptr;
        void* from = nullptr;
        if (fresh->Lock(0, 0, &to, 0) != S_OK) return false;
        if (holder.buffer->Lock(0, 0, &from, 0) != S_OK) {
            fresh->Unlock();
            return false;
        }
        // When growing, the elements past the old count are not written here, so the caller has to
        // fill them.
        std::memcpy(to, from, size_t{std::min(count, holder.count)} * element_size);
        holder.buffer->Unlock();
        fresh->Unlock();
    }
    // The holder changes only now, so a failed create or lock leaves its old buffer and count in
    // place.
    holder.buffer = std::move(fresh);
    holder.count = count;
    return true;
}

}  // namespace

std::shared_ptr<d3d::VertexBuffer> CBasicVertexBuffer::Create(uint32_t n) {
    std::shared_ptr<d3d::VertexBuffer> out;
    // Checked in 64 bits because the 32-bit product would wrap: 0x40000000 elements of 16 bytes
    // would come out as 0.
    if (uint64_t{n} * stride > 0xFFFFFFFFu) return out;
    EffectDevice().CreateVertexBuffer(n * stride, 0, fvf, d3d::Pool::Managed, &out);
    return out;
}

std::shared_ptr<d3d::IndexBuffer> CBasicIndexBuffer::Create(uint32_t n) {
    std::shared_ptr<d3d::IndexBuffer> out;
    if (uint64_t{n} * size > 0xFFFFFFFFu) return out;
    EffectDevice().CreateIndexBuffer(n * size, 0, format, d3d::Pool::Managed, &out);
    return out;
}

bool MeshBuffers::Resize(uint32_t vertex_count, uint32_t index_count) {
    // Both calls run even if the first fails, so false can mean that one buffer has its new size.
    const bool v = ResizeOne(vertices, vertex_count, vertices.stride);
    const bool i = ResizeOne(indices, index_count, indices.size);
    return v && i;
}

GridVertex* MeshBuffers::LockVertices() {
    void* p = nullptr;
    // A non-null result leaves the buffer locked; the caller unlocks it through vertices.buffer.
    if (!vertices.buffer || vertices.buffer->Lock(0, 0, &p, 0) != S_OK) return nullptr;
    return static_cast<GridVertex*>(p);
}

uint16_t* MeshBuffers::LockIndices() {
    void* p = nullptr;
    if (!indices.buffer || indices.buffer->Lock(0, 0, &p, 0) != S_OK) return nullptr;
    return static_cast<uint16_t*>(p);
}

HRESULT MeshBuffers::DrawIndexed(uint32_t triangles) {
    if (!vertices.buffer || !indices.buffer) return E_FAIL;
    IEffectDevice& device = EffectDevice();
    device.SetIndices(indices.buffer);
    device.SetStreamSource(0, vertices.buffer, 0, vertices.stride);
    device.SetFVF(vertices.fvf);
    return device.DrawIndexedPrimitive(type, 0, 0, vertices.count, 0, triangles);
}
