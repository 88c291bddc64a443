// Device resources: textures (plain and cube), surfaces and vertex and index
// buffers.
//
// Resources are held by shared_ptr; dropping the last holder releases the
// resource. Each kind keeps the pool it was made in: system-memory and scratch
// resources live in memory only, managed ones keep a memory copy beside the GPU
// copy, default-pool ones live on the GPU only (a lock reads them back) and must be
// released before the device is reset. Vertex and index buffers always live in
// memory, so that any thread may fill them; only drawing touches OpenGL.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/types.h"

namespace platform::d3d {

struct DeviceCore;
class Texture;

// Common part of every resource.
class Resource {
public:
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;
    Pool pool() const { return pool_; }
    uint32_t usage() const { return usage_; }

protected:
    Resource(std::shared_ptr<DeviceCore> core, Pool pool, uint32_t usage)
        : core_(std::move(core)), pool_(pool), usage_(usage) {}
    std::shared_ptr<DeviceCore> core_;
    Pool pool_;
    uint32_t usage_;
};

// One picture of a texture level or a surface: its memory copy and whether the
// memory or the GPU copy is the newer one.
struct ImageLevel {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> memory;  // width × height × FormatBytes, rows top first
    bool memory_valid = false;    // memory holds the current content
    bool locked = false;
    Rect lock_rect;
    bool lock_read_only = false;
};

// Sampler values last given to an OpenGL texture, so that unchanged ones are not sent again.
struct AppliedSampler {
    int32_t min = -1, mag = -1, wrap_s = -1, wrap_t = -1, wrap_r = -1, base_level = -1;
    float anisotropy = -1, lod_bias = -1000;
    uint32_t border = 0xFFFFFFFFu;
    bool border_set = false;
};

class BaseTexture : public Resource {
public:
    ~BaseTexture() override;
    Format format() const { return format_; }
    uint32_t level_count() const { return level_count_; }
    bool is_cube() const { return cube_; }
    // OpenGL side (inside the layer only).
    uint32_t gl_name() const { return gl_texture_; }
    AppliedSampler& applied_sampler() { return applied_; }

protected:
    BaseTexture(std::shared_ptr<DeviceCore> core, Pool pool, uint32_t usage, Format format, uint32_t levels,
                bool cube)
        : Resource(std::move(core), pool, usage), format_(format), level_count_(levels), cube_(cube) {}
    friend class Device;
    friend class Surface;
    // Picture of a face (0 for plain textures) and level.
    ImageLevel& image(uint32_t face, uint32_t level) { return images_[face * level_count_ + level]; }
    bool CreateGl(uint32_t width, uint32_t height);
    void UploadLevel(uint32_t face, uint32_t level);
    bool ReadBackLevel(uint32_t face, uint32_t level);
    Result LockImage(uint32_t face, uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags);
    Result UnlockImage(uint32_t face, uint32_t level);
    bool has_gl() const { return pool_ != Pool::SystemMem && pool_ != Pool::Scratch; }
    bool keeps_memory() const { return pool_ != Pool::Default; }

    Format format_;
    uint32_t level_count_;
    bool cube_;
    std::vector<ImageLevel> images_;
    uint32_t gl_texture_ = 0;
    AppliedSampler applied_;
};

class Surface;

class Texture : public BaseTexture, public std::enable_shared_from_this<Texture> {
public:
    Texture(std::shared_ptr<DeviceCore> core, uint32_t width, uint32_t height, uint32_t levels,
            uint32_t usage, Format format, Pool pool);
    uint32_t width() const { return images_.empty() ? 0 : images_[0].width; }
    uint32_t height() const { return images_.empty() ? 0 : images_[0].height; }
    Result GetLevelDesc(uint32_t level, SurfaceDesc* desc) const;
    std::shared_ptr<Surface> GetSurfaceLevel(uint32_t level);
    // Locks a level (or a rectangle of it). A default-pool level is read back first
    // unless the lock discards it; unlocking sends the memory copy to the GPU.
    Result LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags);
    Result UnlockRect(uint32_t level);
    bool valid() const { return valid_; }

private:
    friend class Device;
    bool valid_ = false;
};

enum class CubeFace : uint32_t { PositiveX = 0, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };

class CubeTexture : public BaseTexture, public std::enable_shared_from_this<CubeTexture> {
public:
    CubeTexture(std::shared_ptr<DeviceCore> core, uint32_t edge, uint32_t levels, uint32_t usage,
                Format format, Pool pool);
    uint32_t edge() const { return images_.empty() ? 0 : images_[0].width; }
    std::shared_ptr<Surface> GetCubeMapSurface(CubeFace face, uint32_t level);
    Result LockRect(CubeFace face, uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags);
    Result UnlockRect(CubeFace face, uint32_t level);
    bool valid() const { return valid_; }

private:
    bool valid_ = false;
};

// A surface: a level of a texture, or a picture of its own (offscreen plain,
// render target, depth-stencil, back buffer).
class Surface : public Resource {
public:
    // A level of a texture; keeps the texture alive.
    Surface(std::shared_ptr<BaseTexture> owner, uint32_t face, uint32_t level);
    // A stand-alone surface.
    Surface(std::shared_ptr<DeviceCore> core, uint32_t width, uint32_t height, Format format, Pool pool,
            uint32_t usage);
    ~Surface() override;
    Result GetDesc(SurfaceDesc* desc) const;
    uint32_t width() const;
    uint32_t height() const;
    Format format() const;
    Result LockRect(LockedRect* locked, const Rect* rect, uint32_t flags);
    Result UnlockRect();
    // The texture this surface is a level of (null for a stand-alone surface).
    BaseTexture* container() const { return owner_.get(); }
    bool valid() const { return valid_; }

    // OpenGL side (inside the layer only): the texture, its target and level.
    uint32_t gl_texture() const;
    uint32_t gl_target() const;
    uint32_t gl_level() const { return owner_ ? level_ : 0; }
    bool is_depth() const;

private:
    friend class Device;
    const ImageLevel& image() const;
    bool ReadBack();
    void Upload();

    std::shared_ptr<BaseTexture> owner_;
    uint32_t face_ = 0, level_ = 0;
    // Stand-alone picture.
    Format format_ = Format::Unknown;
    ImageLevel own_;
    uint32_t gl_own_ = 0;
    bool valid_ = false;
};

class VertexBuffer : public Resource {
public:
    VertexBuffer(std::shared_ptr<DeviceCore> core, uint32_t length, uint32_t usage, uint32_t fvf, Pool pool);
    // Any thread may lock and fill a vertex buffer.
    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    Result Unlock();
    uint32_t length() const { return static_cast<uint32_t>(data_.size()); }
    uint32_t fvf() const { return fvf_; }
    const uint8_t* data() const { return data_.data(); }

private:
    std::vector<uint8_t> data_;
    uint32_t fvf_;
};

class IndexBuffer : public Resource {
public:
    IndexBuffer(std::shared_ptr<DeviceCore> core, uint32_t length, uint32_t usage, Format format, Pool pool);
    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    Result Unlock();
    uint32_t length() const { return static_cast<uint32_t>(data_.size()); }
    Format format() const { return format_; }
    const uint8_t* data() const { return data_.data(); }

private:
    std::vector<uint8_t> data_;
    Format format_;
};

}  // namespace platform::d3d
