// Vertex and index buffers of the procedural effect meshes.
//
// A `CBuffer` holds one device buffer (or none) and knows how to make one of a given
// element count; `CBasicVertexBuffer` and `CBasicIndexBuffer` make managed-pool
// buffers of count × stride (or index size) bytes. `MeshBuffers` pairs them for an
// indexed triangle list, resizes them keeping what fits, and draws them.
//
// Buffers are made through the effect device, so tests see them. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/effect_device.h"
#include "platform/d3d/resources.h"

template <class Buffer>
class CBuffer {
public:
    virtual ~CBuffer() = default;
    // A new device buffer of `count` elements, or null.
    virtual std::shared_ptr<Buffer> Create(uint32_t count) = 0;

    std::shared_ptr<Buffer> buffer;
};

class CBasicVertexBuffer : public CBuffer<d3d::VertexBuffer> {
public:
    CBasicVertexBuffer(uint32_t fvf_, uint32_t stride_) : fvf(fvf_), stride(stride_) {}
    std::shared_ptr<d3d::VertexBuffer> Create(uint32_t count) override;

    uint32_t count = 0;
    uint32_t fvf;
    uint32_t stride;
};

class CBasicIndexBuffer : public CBuffer<d3d::IndexBuffer> {
public:
    CBasicIndexBuffer(d3d::Format format_, uint32_t size_) : format(format_), size(size_) {}
    std::shared_ptr<d3d::IndexBuffer> Create(uint32_t count) override;

    uint32_t count = 0;
    d3d::Format format;
    uint32_t size;
};

// The grid vertex: position, diffuse ARGB, u, v (FVF 0x142, 24 bytes).
struct GridVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(GridVertex) == 24);
inline constexpr uint32_t kGridFvf = 0x142;

struct MeshBuffers {
    d3d::Primitive type = d3d::Primitive::TriangleList;
    CBasicVertexBuffer vertices{kGridFvf, sizeof(GridVertex)};
    CBasicIndexBuffer indices{d3d::Format::Index16, 2};

    // Gives each buffer whose count changes a new one (0 releases it), keeping the old
    // contents as far as they fit. False when a creation or lock fails.
    bool Resize(uint32_t vertex_count, uint32_t index_count);
    // Binds both buffers and draws `triangles` triangles from index 0.
    HRESULT DrawIndexed(uint32_t triangles);
    // The buffers' memory (null without a buffer or when the lock fails); each
    // successful lock is paired with its unlock.
    GridVertex* LockVertices();
    uint16_t* LockIndices();
    void UnlockVertices() { vertices.buffer->Unlock(); }
    void UnlockIndices() { indices.buffer->Unlock(); }
};
