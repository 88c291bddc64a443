// Shared matrices, lights, materials and cameras, and file textures.
//
// Scene code passes these values around by shared pointer, so that a node can keep
// using a value another node also holds and copy it only when it writes (copy on
// write: call the detach function before changing a shared value).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "graphics/d3d_texture.h"

namespace quenlow::graphic {

using shared_matrix_t = std::shared_ptr<d3d::Matrix>;

// One static identity matrix (no deleter): the value of nodes without a transform of their own.
shared_matrix_t shared_identity_matrix();
// Makes the holder the only owner: an empty holder gets a new matrix (the caller then
// writes all of it), a shared one gets a private copy, a sole owner is left alone.
void shared_matrix_detach(shared_matrix_t& holder);

// Orbit camera.
struct raw_camera_t {
    d3d::Vector3 at;
    float yaw = 0;
    float pitch = d3d::kPi / 4;
    float distance = 141.42136f;  // √20000: 100 above and 100 behind the origin
};

}  // namespace quenlow::graphic

// Perspective.
struct _FLDPERS {
    float fov_y = platform::d3d::kPi / 4;
    float aspect = 1.0f;
    float z_near = 1.0f;
    float z_far = 2000.0f;
};

namespace quenlow::graphic {

// Detaches the holder's light (an empty holder gets a zero-filled light) and reads
// device light `index` into it. False when the read failed.
bool save_light(uint32_t index, std::shared_ptr<d3d::Light>& holder);

// A bindable texture.
class texture_t {
public:
    virtual ~texture_t() = default;
    virtual void load() = 0;
    // The device texture (null while not loaded).
    virtual std::shared_ptr<d3d::BaseTexture> device_texture() const = 0;
    virtual bool loaded() const = 0;
};

// A texture loaded from a path when it is first bound. A load that fails with a device
// present is remembered: a missing picture is looked for (and logged) once, not at every
// bind of every frame.
class file_texture_t : public texture_t {
public:
    explicit file_texture_t(std::string path, uint32_t mip_levels = 1)
        : path_(std::move(path)), mip_levels_(mip_levels) {}
    file_texture_t(const file_texture_t&) = delete;
    file_texture_t& operator=(const file_texture_t&) = delete;
    void load() override;
    std::shared_ptr<d3d::BaseTexture> device_texture() const override;
    bool loaded() const override { return static_cast<bool>(texture_); }
    bool failed() const { return failed_; }
    D3DTexture* texture() const { return texture_.get(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    TextureRef texture_;
    uint32_t mip_levels_;
    bool failed_ = false;
};

// Binds the texture's device texture to a stage, loading a file texture first; null unbinds.
void bind_texture(uint32_t stage, const std::shared_ptr<texture_t>& texture);

}  // namespace quenlow::graphic
